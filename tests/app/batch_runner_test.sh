#!/bin/sh
# kestrova runs batch command files without a window: the exit status says whether the
# batch ran to its end without an error message, every message goes to standard error, and
# a failing batch leaves the user's files as they were.
set -eu
kestrova=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTROVA_INI="$work/kestrova.ini"
export XDG_STATE_HOME="$work/state"
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# run NAME: runs batch file NAME.plm in $work; sets status, keeps stderr in NAME.err.
run() {
    status=0
    (cd "$work" && "$kestrova" --headless -M "$1.plm") >"$work/$1.out" 2>"$work/$1.err" || status=$?
}

cp "$example"/*.gph "$example"/*.plm "$example/mobi.raw" "$example/mobi.csv" \
    "$example/ecsi-model.txt" "$work/"

printf '# standard run\nFILE OPEN_GRAPH ecsi.gph mobi.raw\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n' \
    >"$work/four.plm"
run four
[ "$status" -eq 0 ] || fail "four-line batch exited $status: $(cat "$work/four.err")"
[ -s "$work/ecsi.pls" ] || fail "four-line batch left no deck"
[ -s "$work/ecsi.lst" ] || fail "four-line batch left no listing"
grep -q "PLS Deck Generation Results" "$work/four.err" || fail "deck results dialog not reported"

[ -f "$work/state/kestrova/boot_crash_trace.txt" ] || fail "no trace file was created at start-up"

printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph mobi.raw\nEXECUTE STANDARD\nFILE SAVEAS saved.gph\nFILE EXIT_NO_SAVE\n' \
    >"$work/quiet.plm"
run quiet
[ "$status" -eq 0 ] || fail "quiet batch exited $status: $(cat "$work/quiet.err")"
if grep -q "PLS Deck Generation Results" "$work/quiet.err"; then
    fail "deck results dialog reported although suppressed"
fi
"$kestrova" --summary "$work/saved.gph" >"$work/summary.txt"
grep -q "Image        -> Expectation   0.5050" "$work/summary.txt" \
    || fail "saved graph does not show the path coefficient: $(cat "$work/summary.txt")"
grep -q "Satisfaction  0.6811" "$work/summary.txt" || fail "saved graph does not show R-squared"

run blindfold
[ "$status" -eq 0 ] || fail "blindfold example exited $status: $(cat "$work/blindfold.err")"
grep -q "0Crossvalidated Communality for Block  1 - Image" "$work/ecsi-blindfold.lst" \
    || fail "blindfold example listing has no cross-validated communality"

# expect_failure NAME TEXT: the batch exits non-zero and says TEXT on standard error.
expect_failure() {
    run "$1"
    [ "$status" -ne 0 ] || fail "$1: exited 0"
    grep -q "$2" "$work/$1.err" || fail "$1: no \"$2\" in: $(cat "$work/$1.err")"
}

printf 'FILE OPEN_GRAPH ecsi.gph mobi.raw\nBOGUS STATEMENT\nFILE EXIT_NO_SAVE\n' >"$work/unknown.plm"
expect_failure unknown "BOGUS STATEMENT"

printf 'FILE OPEN_GRAPH missing.gph mobi.raw\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n' >"$work/missing.plm"
expect_failure missing "The graph file <missing.gph> could not be opened."
if grep -q "Could not open raw data file" "$work/missing.err"; then
    fail "a graph file that could not be opened also reported its raw data file"
fi

# Two cases give the engine singular predictor correlations: the run is finished, the user
# is told, and the exit status says so.
head -n 3 "$work/mobi.raw" >"$work/two.raw"
printf 'FILE OPEN_GRAPH ecsi.gph two.raw\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n' >"$work/two.plm"
run two
[ "$status" -eq 3 ] || fail "a run with engine errors exited $status: $(cat "$work/two.err")"
grep -q "The engine reported [0-9]* errors for this run" "$work/two.err" \
    || fail "engine errors not reported: $(cat "$work/two.err")"
grep -q "ecsi.lst" "$work/two.err" || fail "the listing to read is not named"

head -c 300 "$work/ecsi.gph" >"$work/corrupt.gph"
cp "$work/corrupt.gph" "$work/corrupt.before"
printf 'FILE OPEN_GRAPH corrupt.gph mobi.raw\nFILE SAVE\nFILE EXIT_SAVE\n' >"$work/corrupt.plm"
expect_failure corrupt "Graph file is corrupt and could not be opened."
cmp -s "$work/corrupt.gph" "$work/corrupt.before" || fail "the corrupt graph file was changed"

head -n 5 "$work/mobi.raw" >"$work/short.raw"
printf '7 7 6\n' >>"$work/short.raw"
cp "$work/short.raw" "$work/short.before"
printf 'FILE OPEN_GRAPH ecsi.gph short.raw\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n' >"$work/short.plm"
expect_failure short "End of file reached before last case was complete."
cmp -s "$work/short.raw" "$work/short.before" || fail "the raw data file was changed"

# Without a display, -M alone runs the batch without a window as well.
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kestrova" -M four.plm) \
    >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
[ "$status" -eq 0 ] || fail "-M without a display exited $status: $(cat "$work/nodisplay.err")"
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kestrova" ecsi.gph) \
    2>"$work/nodisplay-graph.err" || status=$?
[ "$status" -eq 2 ] || fail "a graph file without a display exited $status"
grep -q "needs a display" "$work/nodisplay-graph.err" || fail "no message for a graph file without a display"

status=0
"$kestrova" --headless -M "$work/no-such-batch.plm" 2>"$work/nobatch.err" || status=$?
[ "$status" -ne 0 ] || fail "a missing batch file exited 0"
[ -s "$work/nobatch.err" ] || fail "a missing batch file gave no message"

# A model text with CSV data: imported and run by a batch file, its estimates are the
# example's; the command line makes a graph file and prints its model text back.
run import
[ "$status" -eq 0 ] || fail "import batch exited $status: $(cat "$work/import.err")"
"$kestrova" --summary "$work/ecsi-imported.gph" >"$work/imported.txt"
cmp -s "$work/imported.txt" "$work/summary.txt" \
    || fail "imported model gives other estimates: $(diff "$work/summary.txt" "$work/imported.txt")"

(cd "$work" && "$kestrova" --import-model ecsi-model.txt --data mobi.csv -o cli.gph) \
    >"$work/cli.out" 2>"$work/cli.err" || fail "--import-model failed: $(cat "$work/cli.err")"
[ -s "$work/cli.gph" ] && [ -s "$work/cli.raw" ] || fail "--import-model wrote no graph or raw file"
grep -q "7 constructs, 24 indicators, 12 paths" "$work/cli.out" || fail "import summary: $(cat "$work/cli.out")"
"$kestrova" --export-model "$work/cli.gph" >"$work/exported.txt" || fail "--export-model failed"
grep -v '^#' "$work/ecsi-model.txt" | cmp -s - "$work/exported.txt" \
    || fail "exported text differs: $(grep -v '^#' "$work/ecsi-model.txt" | diff - "$work/exported.txt")"

printf 'Image =~ IMAG1 + IMAG9\n' >"$work/bad.txt"
status=0
(cd "$work" && "$kestrova" --import-model bad.txt --data mobi.csv) 2>"$work/bad.err" || status=$?
[ "$status" -ne 0 ] || fail "a bad model text was imported"
grep -q 'bad.txt:1:18: indicator "IMAG9" is not a column of mobi.csv' "$work/bad.err" \
    || fail "no located message: $(cat "$work/bad.err")"
[ ! -e "$work/bad.gph" ] && [ ! -e "$work/bad.raw" ] || fail "a bad model text left files"

cp "$work/mobi.csv" "$work/data.raw"
status=0
(cd "$work" && "$kestrova" --import-model ecsi-model.txt --data data.raw -o data.gph) 2>"$work/same.err" \
    || status=$?
[ "$status" -ne 0 ] || fail "an import wrote over its data file"
cmp -s "$work/data.raw" "$work/mobi.csv" || fail "the data file was changed"
grep -q "would replace the data file" "$work/same.err" || fail "no message: $(cat "$work/same.err")"
# A draws file named by the batch file, beside it in another directory than the working one:
# its three lines are the three bootstrap samples; a bad line stops the run before any deck.
mkdir -p "$work/study"
awk 'BEGIN { for (s = 1; s <= 3; s++) { line = ""; for (i = 1; i <= 250; i++)
    line = line (i > 1 ? " " : "") ((i * s * 7) % 250 + 1); print line } }' >"$work/study/three.txt"
printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nOPTIONS RESAMPLING DRAWS_FILE three.txt\nFILE OPEN_GRAPH ecsi.gph mobi.raw\nEXECUTE BOOTSTRAP\nFILE EXIT_NO_SAVE\n' \
    >"$work/study/draws.plm"
rm -f "$work/BOOT.pls" "$work/BOOT.out"
run study/draws
[ "$status" -eq 0 ] || fail "draws-file batch exited $status: $(cat "$work/study/draws.err")"
grep -q "Number of samples generated: 3" "$work/BOOT.out" 2>/dev/null \
    || fail "the draws file did not set three samples"
printf '1 2 3\n' >>"$work/study/three.txt"
rm -f "$work/BOOT.pls" "$work/BOOT.lst"
expect_failure study/draws "three.txt>, line 4: the line holds 3 case numbers, but each sample draws 250"
[ ! -e "$work/BOOT.pls" ] && [ ! -e "$work/BOOT.lst" ] || fail "a bad draws file left a deck or listing"

status=0
"$kestrova" --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited $status"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "kestrova batch runner: ok"
