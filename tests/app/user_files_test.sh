#!/bin/sh
# The executables never write over a user's input: a deck linked to the raw data, the graph
# or the batch file itself, or a deck named like its own listing, is refused with a message
# naming both files and a non-zero exit status; a FIFO as raw data is refused at once.
set -eu
kestrova=$1
engine=$2
example=$3
. "$(dirname "$0")/script_test_common.sh"

# refused NAME INPUT LINES: the batch NAME.plm of LINES exits non-zero, says that INPUT is the
# run's input, and leaves INPUT as it was.
refused() {
    cp "$example/ecsi.gph" "$example/mobi.raw" "$work/"
    printf "$3" >"$work/$1.plm"
    cp "$work/$2" "$work/before"
    status=0
    (cd "$work" && timeout 60 "$kestrova" --headless -M "$1.plm") >/dev/null 2>"$work/$1.err" \
        || status=$?
    [ "$status" -ne 0 ] || fail "$1: exited 0"
    [ "$status" -ne 124 ] || fail "$1: did not end"
    grep -q "is the same file as <.*$2>" "$work/$1.err" || fail "$1: no refusal in: $(cat "$work/$1.err")"
    cmp -s "$work/$2" "$work/before" || fail "$1: $2 was changed"
}

open='PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph mobi.raw\n'
refused deck_raw mobi.raw "${open}FILE LINK PLS mobi.raw\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n"
refused jack_raw mobi.raw "${open}FILE LINK JACK mobi.raw\nEXECUTE JACKKNIFE\nFILE EXIT_NO_SAVE\n"
refused boot_raw mobi.raw "${open}FILE LINK BOOT mobi.raw\nEXECUTE BOOTSTRAP\nFILE EXIT_NO_SAVE\n"
refused deck_graph ecsi.gph "${open}FILE LINK PLS ecsi.gph\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n"
refused deck_batch deck_batch.plm "${open}FILE LINK PLS deck_batch.plm\nEXECUTE STANDARD\nFILE EXIT_NO_SAVE\n"

mkfifo "$work/fifo.raw"
printf 'FILE OPEN_GRAPH ecsi.gph fifo.raw\nFILE EXIT_NO_SAVE\n' >"$work/fifo.plm"
status=0
(cd "$work" && timeout 60 "$kestrova" --headless -M fifo.plm) >/dev/null 2>"$work/fifo.err" || status=$?
[ "$status" -ne 124 ] || fail "a FIFO as raw data hung the run"
[ "$status" -ne 0 ] || fail "a FIFO as raw data exited 0"
grep -q "is not a regular file" "$work/fifo.err" || fail "FIFO: $(cat "$work/fifo.err")"

# The engine alone on a deck whose listing would be the deck itself.
printf 'PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph mobi.raw\nEXECUTE GENERATEDECK\nFILE EXIT_NO_SAVE\n' \
    >"$work/generate.plm"
(cd "$work" && "$kestrova" --headless -M generate.plm) >/dev/null 2>&1 || fail "deck generation failed"
cp "$work/ecsi.pls" "$work/run.lst" || fail "no deck generated"
status=0
"$engine" "$work/run.lst" >/dev/null 2>"$work/engine.err" || status=$?
[ "$status" -ne 0 ] || fail "kestrova-engine run.lst exited 0"
grep -q "listing would replace the deck" "$work/engine.err" || fail "engine: $(cat "$work/engine.err")"
cmp -s "$work/run.lst" "$work/ecsi.pls" || fail "kestrova-engine replaced the deck run.lst"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "user files kept: ok"
