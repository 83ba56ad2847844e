#!/bin/sh
# Two headless standard runs on one graph in one directory share its deck and listing. Run 50
# times side by side, every run either ends well with its own estimates or refuses at once
# with the lock message; none exits 0 with the other run's estimates or a mixture of both.
set -eu
kestrova=$1
example=$2
. "$(dirname "$0")/script_test_common.sh"
# Run b estimates the same model over the first 150 cases, so its estimates differ.
head -n 151 "$work/mobi.raw" >"$work/half.raw"
for run in a b; do
    raw=mobi.raw
    [ "$run" = b ] && raw=half.raw
    printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph %s\nEXECUTE STANDARD\nFILE SAVEAS %s.gph\nFILE EXIT_NO_SAVE\n' \
        "$raw" "$run" >"$work/$run.plm"
done

# run NAME: runs NAME.plm in $work, keeping its status in NAME.status.
run() {
    status=0
    (cd "$work" && "$kestrova" --headless -M "$1.plm") >/dev/null 2>"$work/$1.err" || status=$?
    echo "$status" >"$work/$1.status"
}

# The estimates of each run alone.
for name in a b; do
    run "$name"
    [ "$(cat "$work/$name.status")" -eq 0 ] || fail "run $name alone: $(cat "$work/$name.err")"
    "$kestrova" --summary "$work/$name.gph" >"$work/$name.expected"
done
cmp -s "$work/a.expected" "$work/b.expected" && fail "the two runs have the same estimates"

refused=0
i=0
while [ "$i" -lt 50 ]; do
    i=$((i + 1))
    rm -f "$work/a.gph" "$work/b.gph"
    run a &
    run b &
    wait
    for name in a b; do
        if [ "$(cat "$work/$name.status")" -eq 0 ]; then
            "$kestrova" --summary "$work/$name.gph" >"$work/$name.summary"
            cmp -s "$work/$name.summary" "$work/$name.expected" \
                || fail "race $i: run $name exited 0 with estimates not its own"
        elif grep -q "is in use by another run (process" "$work/$name.err"; then
            refused=$((refused + 1))
        else
            fail "race $i: run $name failed without the lock message: $(cat "$work/$name.err")"
        fi
    done
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "two runs in one directory: ok ($refused of 100 runs refused by the lock)"
