#!/bin/sh
# The ECSI model over CASES cases (the rows of examples/ecsi/mobi.raw repeated) through a
# headless EXECUTE STANDARD with default settings, timed with /usr/bin/time -v. The data are
# generated in a temporary directory and removed afterwards.
#
# usage: bench/ecsi_many_cases.sh KESTROVA [CASES]   (default 100000)
set -eu
kestrova=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases=${2:-100000}
example=$(cd "$(dirname "$0")/../examples/ecsi" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTROVA_INI="$work/kestrova.ini"
export XDG_STATE_HOME="$work/state"

cp "$example/ecsi.gph" "$work/"
head -n 1 "$example/mobi.raw" >"$work/many.raw"
tail -n +2 "$example/mobi.raw" | grep -v '^[[:space:]]*$' >"$work/rows.txt"
rows=$(wc -l <"$work/rows.txt")
repeats=$(( (cases + rows - 1) / rows ))
i=0
while [ "$i" -lt "$repeats" ]; do
    cat "$work/rows.txt"
    i=$((i + 1))
done | head -n "$cases" >>"$work/many.raw"

printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph many.raw\nEXECUTE STANDARD\nFILE SAVEAS saved.gph\nFILE EXIT_NO_SAVE\n' \
    >"$work/run.plm"
status=0
(cd "$work" && /usr/bin/time -v "$kestrova" --headless -M run.plm) 2>"$work/time.txt" || status=$?
grep -E "User time|System time|Elapsed|Maximum resident" "$work/time.txt"
grep -E "Available Field Length|Char words needed|errors reported|KSTW" "$work/ecsi.lst" || true
"$kestrova" --summary "$work/saved.gph" | head -n 5
echo "exit status $status"
[ "$status" -eq 0 ]
