#!/bin/sh
# Many models at once, as the README's "Many models" section runs them: 20 batch files, each
# in a folder of its own with its own share of the ECSI cases, run by GNU parallel, one
# headless process a batch file. Every run ends well with the results a run alone gives,
# and the README's collection of the exported CSV files holds every run's rows.
# The exported CSV files have CR LF line ends, which the collection keeps. Exits 77
# (skipped) when GNU parallel is not installed.
set -eu
kestrova=$1
example=$2
if ! command -v parallel >/dev/null 2>&1; then
    echo "skipped: GNU parallel is not installed"
    exit 77
fi
. "$(dirname "$0")/script_test_common.sh"
PATH="$(cd "$(dirname "$kestrova")" && pwd):$PATH"
export PATH

cd "$work"
runs=20
i=1
while [ "$i" -le "$runs" ]; do
    dir=$(printf 'runs/run-%02d' "$i")
    mkdir -p "$dir"
    cp ecsi.gph "$dir/"
    # The header and the first 100 + 5i cases: every run estimates other data.
    head -n $((101 + 5 * i)) mobi.raw >"$dir/data.raw"
    printf '%s\n' 'PREFERENCE SHOW_DIALOGS_STATUS FALSE' 'FILE OPEN_GRAPH ecsi.gph data.raw' \
        'EXECUTE STANDARD' 'FILE EXPORT_RESULTS results' 'FILE SAVEAS estimated.gph' \
        'FILE EXIT_NO_SAVE' >"$dir/run.plm"
    i=$((i + 1))
done
cp -r runs alone

# Each run alone, one after another: what the parallel runs must give.
for dir in alone/run-*; do
    (cd "$dir" && kestrova --headless -M run.plm) >"$dir.log" 2>&1 ||
        fail "$dir alone: $(cat "$dir.log")"
done

status=0
parallel --will-cite -j 4 --halt never --joblog runs.log \
    'cd {//} && kestrova --headless --threads 1 -M {/}' ::: runs/*/run.plm >parallel.log 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "parallel exits with $status: $(cat parallel.log)"
# The job log: a header, then one line a job with its exit status in the seventh column.
[ "$(tail -n +2 runs.log | wc -l)" -eq "$runs" ] || fail "the job log lists not $runs jobs: $(cat runs.log)"
tail -n +2 runs.log | awk -F '\t' '$7 != 0 { print }' >failed.log
[ ! -s failed.log ] || fail "jobs that failed: $(cat failed.log)"

for dir in runs/run-*; do
    name=${dir#runs/}
    for file in alone/"$name"/results/*.csv; do
        cmp -s "$file" "$dir/results/$(basename "$file")" ||
            fail "$dir/results/$(basename "$file") differs from the run alone"
    done
    kestrova --summary "$dir/estimated.gph" >"$dir.summary" 2>&1 || fail "$dir: no estimates"
    kestrova --summary "alone/$name/estimated.gph" >"alone/$name.summary" 2>&1 || true
    cmp -s "$dir.summary" "alone/$name.summary" || fail "$dir: estimates differ from the run alone"
done
distinct=$(for f in runs/run-*/results/paths.csv; do md5sum <"$f"; done | sort -u | wc -l)
[ "$distinct" -eq "$runs" ] || fail "only $distinct different path tables among $runs runs"

# The README's collection of one exported table over all runs.
{ echo "run,$(head -n 1 runs/run-01/results/paths.csv)"
  for f in runs/*/results/paths.csv; do
      run=${f#runs/}; run=${run%%/*}
      tail -n +2 "$f" | sed "s|^|$run,|"
  done; } >paths-all.csv
rows=$(($(wc -l <runs/run-01/results/paths.csv) - 1))
[ "$(wc -l <paths-all.csv)" -eq $((1 + runs * rows)) ] ||
    fail "paths-all.csv has $(wc -l <paths-all.csv) lines, not $((1 + runs * rows))"
[ "$(head -n 1 paths-all.csv | tr -d '\r')" = "run,from,to,path" ] || fail "paths-all.csv header: $(head -n 1 paths-all.csv)"
[ "$(cut -d, -f1 paths-all.csv | tail -n +2 | sort -u | wc -l)" -eq "$runs" ] ||
    fail "paths-all.csv does not name every run"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "many models with GNU parallel: ok ($runs runs)"
