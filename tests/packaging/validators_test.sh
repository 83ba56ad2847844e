#!/bin/sh
# The installed desktop entry passes desktop-file-validate, or the installed AppStream
# metainfo passes appstreamcli validate (with the desktop entry and icons it names):
#   validators_test.sh BUILD desktop|metainfo
set -eu
build=$1
what=$2
. "$(dirname "$0")/install_common.sh"
case "$what" in
desktop)
    needs desktop-file-validate
    install_tree
    desktop-file-validate "$prefix/share/applications/kestrova.desktop" >"$work/log" 2>&1 ||
        fail "desktop-file-validate: $(cat "$work/log")"
    # Hints are not failures; errors and warnings are.
    if grep -E 'error:|warning:' "$work/log"; then
        fail "desktop-file-validate reports problems"
    fi
    ;;
metainfo)
    needs appstreamcli
    install_tree
    for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
        appstreamcli validate --no-net --pedantic "$metainfo" >"$work/log" 2>&1 ||
            fail "appstreamcli validate: $(cat "$work/log")"
    done
    appstreamcli validate-tree --no-net "$prefix" >"$work/log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$work/log")"
    ;;
*)
    echo "usage: validators_test.sh BUILD desktop|metainfo" >&2
    exit 2
    ;;
esac
finish "$what validates"
