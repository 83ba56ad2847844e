#!/bin/sh
# cmake --install puts every file in its place, the installed program runs the bundled
# example without a window, and its manual page names every option of --help.
set -eu
build=$1
source_dir=$2
. "$(dirname "$0")/install_common.sh"
install_tree

for file in $installed_files; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null || true)
[ -n "$metainfo" ] || fail "no AppStream metainfo in share/metainfo"
for help in "$source_dir"/src/gui/help/*.html; do
    cmp -s "$help" "$prefix/share/kestrova/help/$(basename "$help")" ||
        fail "help page not installed as it is: $(basename "$help")"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x$size/apps/kestrova.png"
    # The width and height of a PNG are the big-endian words at bytes 16 and 20.
    dimensions=$(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null | tr -s ' ' | sed 's/^ //')
    [ "$dimensions" = "$size $size" ] ||
        fail "the $size pixel icon is not $size by $size: $dimensions"
done

# The installed program, not the build tree's, runs a copy of the installed example.
version=$(sed -n 's/^project(Kestrova VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$("$prefix/bin/kestrova" --version)" = "Kestrova $version" ] ||
    fail "installed kestrova --version: $("$prefix/bin/kestrova" --version)"
mkdir "$work/run"
cp "$prefix"/share/kestrova/examples/ecsi/* "$work/run/"
status=0
(cd "$work/run" && "$prefix/bin/kestrova" --headless -M standard.plm) >"$work/run.log" 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "the installed example exits with $status: $(cat "$work/run.log")"
"$prefix/bin/kestrova" --summary "$work/run/ecsi-estimated.gph" >"$work/summary" 2>&1 ||
    fail "no estimates after the installed example: $(cat "$work/summary")"
grep -q 'Image *-> Expectation' "$work/summary" || fail "summary without the paths: $(cat "$work/summary")"

# Every option --help names is described in the manual page, which groff reads without a
# warning.
page="$work/kestrova.1"
gzip -dc "$prefix/share/man/man1/kestrova.1.gz" >"$page"
if command -v groff >/dev/null 2>&1; then
    groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.log" || fail "groff fails on kestrova.1"
    [ ! -s "$work/groff.log" ] || fail "groff warns on kestrova.1: $(cat "$work/groff.log")"
    for engine_page in kestrova-engine.1; do
        gzip -dc "$prefix/share/man/man1/$engine_page.gz" | groff -man -Tutf8 -ww -z 2>"$work/groff.log" ||
            fail "groff fails on $engine_page"
        [ ! -s "$work/groff.log" ] || fail "groff warns on $engine_page: $(cat "$work/groff.log")"
    done
fi
# The options as groff writes them in the page: "\-\-print\-to".
"$prefix/bin/kestrova" --help | grep -oE '(^|[ [])--?[a-zA-Z][a-z-]*' | sed 's/^[[ ]*//' |
    sort -u >"$work/options"
[ "$(wc -l <"$work/options")" -ge 10 ] || fail "too few options read from --help: $(cat "$work/options")"
while read -r option; do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q -- "$escaped" "$page" || fail "the manual page does not describe $option"
done <"$work/options"
for status in 0 1 2 3 130; do
    grep -qE "^\.BR? $status( |\$)" "$page" ||
        fail "the manual page does not give the exit status $status"
done

# The desktop entry starts the installed program with its icon, for the types it declares.
entry="$prefix/share/applications/kestrova.desktop"
grep -qx 'Exec=kestrova %f' "$entry" || fail "desktop entry: Exec is not 'kestrova %f'"
grep -qx 'Icon=kestrova' "$entry" || fail "desktop entry: Icon is not kestrova"
grep -qx 'Categories=Science;Math;Education;' "$entry" || fail "desktop entry: Categories"
for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
    grep -q "mime-type type=\"$type\"" "$prefix/share/mime/packages/kestrova.xml" ||
        fail "desktop entry opens $type, which the MIME types do not define"
done
grep -q '<launchable type="desktop-id">kestrova.desktop</launchable>' $metainfo ||
    fail "the metainfo does not launch kestrova.desktop"
finish "installed tree"
