#!/bin/sh
# kestrova-engine writes the listing beside the deck, prints one line per module run, exits
# 0 on a clean deck and 2 on bad arguments.
set -eu
engine=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$data/comment_deck.pls" "$work/deck.pls"
"$engine" "$work/deck.pls" > "$work/out.txt"
test -s "$work/deck.lst" || { echo "no listing beside the deck"; exit 1; }
grep -q "This deck holds nothing but a comment block." "$work/deck.lst" \
  || { echo "listing lacks the comment block"; exit 1; }

status=0
"$engine" --real 2>/dev/null || status=$?
test "$status" -eq 2 || { echo "bad arguments gave $status, not 2"; exit 1; }

status=0
"$engine" "$work/missing.pls" >/dev/null 2>&1 || status=$?
test "$status" -ne 0 || { echo "a missing deck gave success"; exit 1; }
echo "kestrova-engine: ok"
