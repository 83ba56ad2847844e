#!/bin/sh
# Resampling runs of the ECSI model end to end through the headless runner, each timed with
# /usr/bin/time (wall seconds, the median of RUNS runs; processor seconds, user and system,
# of the same run; and the largest peak memory):
#
#   1. the main figures, each with 1 and with 2 threads:
#      - a 5,000-sample bootstrap of examples/ecsi (250 cases),
#      - a 500-sample bootstrap of 5,000 cases (rows of mobi.csv drawn at random),
#      - a jackknife leaving out one case at a time (250 subsamples of 249 cases),
#      and for each, the seconds dd takes to write and read back as many bytes as the run
#      wrote (deck, listing, reports) in the same directory;
#   2. the scaling table on every core: bootstraps of 500, 1,000, 5,000 and 10,000 samples
#      of 250 cases, and 100-sample bootstraps of 250, 2,500 and 25,000 cases; ten times the
#      work should take at most eleven times as long.
#
# Wall times are only worth comparing on a quiet machine: the script prints the load
# average before and after. The files of a run live in a temporary directory that is
# removed afterwards (the largest run writes about 1.5 GB).
#
# usage: bench/resampling_scaling.sh KESTROVA [RUNS]   (default 3 runs)
#        SKIP_SCALING=1 leaves out the scaling table.
set -eu
kestrova=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-3}
example=$(cd "$(dirname "$0")/../examples/ecsi" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cases.csv with CASES rows of mobi.csv drawn with replacement (the same rows every time).
make_data() {
    head -n 1 "$example/mobi.csv" >"$work/cases.csv"
    tail -n +2 "$example/mobi.csv" | grep -v '^[[:space:]]*$' |
        awk -v n="$1" 'BEGIN { srand(20261215) } { row[NR] = $0 }
             END { for (i = 0; i < n; ++i) print row[int(rand() * NR) + 1] }' >>"$work/cases.csv"
}

# One run in a fresh directory: KIND (BOOTSTRAP or JACKKNIFE), SAMPLES, THREADS, with
# cases.csv as the data. Prints "seconds processor-seconds peak-KB bytes-written".
run_once() {
    dir="$work/run"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$example/ecsi-model.txt" "$dir/"
    cp "$work/cases.csv" "$dir/cases.csv"
    printf '[KESTROVA]\nBOOTSTRAP_DECKS=%s\nJACKKNIFE_NUMBER=1\nRANDOM_FUNCTION=111\nFREEZE_RANDOM_SEED=1\nRANDOM_SEED=1234\nTHREADS=%s\n' \
        "$2" "$3" >"$dir/kestrova.ini"
    printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE IMPORT_MODEL ecsi-model.txt cases.csv\nOPTIONS RESAMPLING NC YES\nOPTIONS RESAMPLING ISC YES\nOPTIONS RESAMPLING CLC YES\nOPTIONS RESAMPLING RAW YES\nEXECUTE %s\nFILE EXIT_NO_SAVE\n' \
        "$1" >"$dir/run.plm"
    (cd "$dir" && KESTROVA_INI="$dir/kestrova.ini" XDG_STATE_HOME="$dir/state" \
        /usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" "$kestrova" --headless -M run.plm) \
        >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt" >&2; exit 1; }
    bytes=$(cat "$dir"/*.pls "$dir"/*.lst "$dir"/*.out | wc -c)
    awk -v bytes="$bytes" '{ printf "%s %.2f %s %s\n", $1, $2 + $3, $4, bytes }' "$dir/time.txt"
}

# The median of RUNS runs of KIND SAMPLES THREADS (by wall time):
# "median-seconds processor-seconds peak-MB bytes".
measure() {
    : >"$work/times.txt"
    peak=0
    i=0
    while [ "$i" -lt "$runs" ]; do
        set -- "$1" "$2" "$3" $(run_once "$1" "$2" "$3")
        echo "$4 $5" >>"$work/times.txt"
        [ "$6" -gt "$peak" ] && peak=$6
        bytes=$7
        set -- "$1" "$2" "$3"
        i=$((i + 1))
    done
    median=$(sort -n "$work/times.txt" | awk '{ w[NR] = $1; c[NR] = $2 } END { m = int((NR + 1) / 2); print w[m], c[m] }')
    echo "$median $((peak / 1024)) $bytes"
}

# Seconds dd takes to write BYTES to a file and read them back.
dd_seconds() {
    blocks=$(( ($1 + 1048575) / 1048576 ))
    start=$(date +%s.%N)
    dd if=/dev/zero of="$work/dd.bin" bs=1M count="$blocks" conv=fsync 2>/dev/null
    dd if="$work/dd.bin" of=/dev/null bs=1M 2>/dev/null
    end=$(date +%s.%N)
    rm -f "$work/dd.bin"
    echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; median of $runs runs"
echo
printf '%-42s %7s %9s %7s %8s %9s\n' "run" "threads" "seconds" "cpu s" "peak MB" "dd s"
main_run() {
    label=$1 kind=$2 samples=$3 cases=$4
    make_data "$cases"
    for threads in 1 2; do
        set -- $(measure "$kind" "$samples" "$threads")
        printf '%-42s %7s %9s %7s %8s %9s\n' "$label" "$threads" "$1" "$2" "$3" "$(dd_seconds "$4")"
    done
}
main_run "bootstrap 5,000 samples of 250 cases" BOOTSTRAP 5000 250
main_run "bootstrap 500 samples of 5,000 cases" BOOTSTRAP 500 5000
main_run "jackknife of 250 cases (250 subsamples)" JACKKNIFE 0 250

if [ "${SKIP_SCALING:-0}" = 0 ]; then
    echo
    printf '%-42s %9s %7s %8s %14s\n' "scaling (every core)" "seconds" "cpu s" "peak MB" "time per unit"
    make_data 250
    for samples in 500 1000 5000 10000; do
        set -- $(measure BOOTSTRAP "$samples" 0)
        printf '%-42s %9s %7s %8s %11s ms\n' "bootstrap $samples samples of 250 cases" "$1" "$2" "$3" \
            "$(echo "$1 $samples" | awk '{ printf "%.3f", 1000 * $1 / $2 }')"
    done
    for cases in 250 2500 25000; do
        make_data "$cases"
        set -- $(measure BOOTSTRAP 100 0)
        printf '%-42s %9s %7s %8s %11s ms\n' "bootstrap 100 samples of $cases cases" "$1" "$2" "$3" \
            "$(echo "$1 $cases" | awk '{ printf "%.3f", 1000 * $1 / $2 }')"
    done
fi
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
