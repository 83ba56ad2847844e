#!/bin/sh
# With the installed MIME types in the shared MIME database, graph files are known by their
# name and by either signature ("PGN" of this version, "PLS" of the earlier format), batch
# files by their name, and the installed desktop entry is the application that opens them.
set -eu
build=$1
source_dir=$2
. "$(dirname "$0")/install_common.sh"
needs update-mime-database gio
install_tree
# Desktop entries whose program is not on the PATH are not offered for any type.
export PATH="$prefix/bin:$PATH"
export XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$prefix/share:/usr/share"
export XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
update-mime-database "$prefix/share/mime" >"$work/log" 2>&1 ||
    fail "update-mime-database: $(cat "$work/log")"
[ ! -s "$work/log" ] || fail "update-mime-database warns: $(cat "$work/log")"
example="$source_dir/examples/ecsi"
mkdir "$work/files"
cp "$example/ecsi.gph" "$example/standard.plm" "$work/files/"
# Without a name that says what they are, only the signatures tell.
cp "$example/ecsi.gph" "$work/files/current-signature"
cp "$source_dir/tests/data/model/fuzz/graph_file_fuzz/legacy_3_0.gph" "$work/files/legacy-signature"
cp "$example/mobi.raw" "$work/files/data.gph.txt"

type_of() {
    gio info -a standard::content-type "$work/files/$1" | sed -n 's/^ *standard::content-type: //p'
}
while read -r file expected; do
    actual=$(type_of "$file")
    [ "$actual" = "$expected" ] || fail "$file is $actual, not $expected"
done <<TABLE
ecsi.gph application/x-kestrova-graph
current-signature application/x-kestrova-graph
legacy-signature application/x-kestrova-graph
standard.plm application/x-kestrova-batch
data.gph.txt text/plain
TABLE

# The default application comes from the desktop database update-desktop-database writes.
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$prefix/share/applications"
    for type in application/x-kestrova-graph application/x-kestrova-batch; do
        gio mime "$type" >"$work/default" 2>&1 || true
        grep -q "Default application for .$type.: kestrova.desktop" "$work/default" ||
            fail "gio mime $type: $(cat "$work/default")"
        if command -v xdg-mime >/dev/null 2>&1; then
            actual=$(xdg-mime query default "$type")
            [ "$actual" = kestrova.desktop ] || fail "xdg-mime query default $type: $actual"
        fi
    done
else
    echo "update-desktop-database (desktop-file-utils) is not installed: default application not checked"
fi
finish "MIME types"
