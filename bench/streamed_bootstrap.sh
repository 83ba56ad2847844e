#!/bin/sh
# Bootstraps of the ECSI model with their results export, end to end through the headless
# runner on every core: 1,000 and 10,000 samples at 250, 5,000 and 50,000 cases (the cases
# beyond the 250 of examples/ecsi/mobi.csv are rows of it drawn with replacement with a
# fixed seed, the same rows every time). Each run imports the model with its data
# (`FILE IMPORT_MODEL`), then `EXECUTE BOOTSTRAP` and `FILE EXPORT_RESULTS`, with
# KEEP_RESAMPLING_DECK as asked, and prints:
#   seconds   wall seconds (/usr/bin/time -v)
#   cpu s     user and system seconds
#   peak MB   largest resident memory
#   MB written  bytes the run wrote to storage (write_bytes less cancelled_write_bytes of
#             /proc/<pid>/io of the shell that waited for it), less the raw data file
#             the import writes
#   MB left   sizes of the files the run left (deck, listing, reports, export), the raw
#             data file left out
#   jack1 MB  of those, the leave-one-out deck "BOOT_jack1.pls" the export writes for the
#             BCa acceleration
# and for each case count the ratio of the 10,000-sample run's seconds to the 1,000-sample
# run's (at most 11 is the target: ten times the work costs at most eleven times as long).
#
# The files of a run live in a temporary directory that is removed afterwards. With KEEP
# YES the 10,000-sample decks need 12 GB (5,000 cases) and 125 GB (50,000 cases) of disk;
# the runs are refused when the disk has no room for them.
#
# usage: bench/streamed_bootstrap.sh KESTROVA [KEEP] [MOST_CASES]
#        KEEP: AUTO (default), NO or YES; MOST_CASES: leave out case counts above it
#        (default 50000). CASES="50000" and SAMPLES="1000" choose other counts.
set -eu
kestrova=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
keep=${2:-AUTO}
most=${3:-50000}
example=$(cd "$(dirname "$0")/../examples/ecsi" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# data.csv with CASES cases: the 250 of mobi.csv, then rows of it drawn at random.
make_data() {
    head -n 1 "$example/mobi.csv" >"$work/data.csv"
    tail -n +2 "$example/mobi.csv" | grep -v '^[[:space:]]*$' >"$work/rows.txt"
    awk -v n="$1" 'BEGIN { srand(20261215) } { row[NR] = $0 }
         END { for (i = 1; i <= n; ++i) print (i <= NR ? row[i] : row[int(rand() * NR) + 1]) }' \
        "$work/rows.txt" >>"$work/data.csv"
}

# One run in a fresh directory with SAMPLES samples:
# "seconds cpu-s peak-MB written-MB left-MB jack1-MB".
run_once() {
    dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$example/ecsi-model.txt" "$dir/"
    cp "$work/data.csv" "$dir/data.csv"
    printf '[KESTROVA]\nBOOTSTRAP_DECKS=%s\nRANDOM_FUNCTION=111\nFREEZE_RANDOM_SEED=1\nRANDOM_SEED=1234\nTHREADS=0\nKEEP_RESAMPLING_DECK=%s\n' \
        "$1" "$keep" >"$dir/kestrova.ini"
    printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE IMPORT_MODEL ecsi-model.txt data.csv\nEXECUTE BOOTSTRAP\nFILE EXPORT_RESULTS export\nFILE EXIT_NO_SAVE\n' \
        >"$dir/run.plm"
    sync
    (cd "$dir" && KESTROVA_INI="$dir/kestrova.ini" XDG_STATE_HOME="$dir/state" \
        sh -c '/usr/bin/time -v -o time.txt "$1" --headless -M run.plm >out.txt 2>&1; status=$?
               cat /proc/$$/io >io.txt; exit $status' sh "$kestrova") ||
        { cat "$dir/out.txt" >&2; exit 1; }
    raw=$(find "$dir" -maxdepth 1 -name '*.raw' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    left=$(find "$dir" -type f ! -name '*.raw' ! -name data.csv ! -name ecsi-model.txt \
               ! -name kestrova.ini ! -name run.plm ! -name time.txt ! -name out.txt \
               ! -name io.txt -printf '%s\n' |
           awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
    jack1=$(find "$dir" -maxdepth 1 -name '*_jack1.pls' -printf '%s\n' |
            awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
    written=$(awk -v raw="$raw" '$1 == "write_bytes:" { w = $2 } $1 == "cancelled_write_bytes:" { c = $2 }
                   END { printf "%.1f", (w - c - raw) / 1048576 }' "$dir/io.txt")
    awk -v written="$written" -v left="$left" -v jack1="$jack1" -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
        /User time/ { u = $2 } /System time/ { y = $2 } /Maximum resident/ { m = $2 }
        END { printf "%.2f %.2f %.0f %s %s %s\n", s, u + y, m / 1024, written, left, jack1 }' "$dir/time.txt"
}

echo "KEEP_RESAMPLING_DECK=$keep; $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %9s %8s %8s %11s %8s %9s\n' "bootstrap with export" "seconds" "cpu s" "peak MB" \
    "MB written" "MB left" "jack1 MB"
for cases in ${CASES:-250 5000 50000}; do
    [ "$cases" -le "$most" ] || continue
    make_data "$cases"
    first=
    for samples in ${SAMPLES:-1000 10000}; do
        set -- $(run_once "$samples")
        printf '%-40s %9s %8s %8s %11s %8s %9s\n' "$samples samples of $cases cases" "$1" "$2" "$3" \
            "$4" "$5" "$6"
        [ -n "$first" ] && echo "$1 $first" | awk -v c="$cases" '{ printf "%-40s %9.2f\n", "  10,000 / 1,000 samples, " c " cases", $1 / $2 }'
        first=$1
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
