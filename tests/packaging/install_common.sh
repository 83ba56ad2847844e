# Shared by the packaging tests: installs the build tree BUILD into a scratch directory
# ($prefix, removed on exit) as cmake --install does, and counts failures of fail() in
# $failures. Exits 77 (skipped) when a tool the test needs is missing: needs TOOL...
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTROVA_INI="$work/kestrova.ini"
prefix="$work/usr"
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

needs() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

install_tree() {
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
        cat "$work/install.log"
        echo "FAILED: cmake --install"
        exit 1
    }
}

finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "$1: ok"
}

# The files an installed tree holds, below the prefix.
installed_files="
bin/kestrova
bin/kestrova-engine
share/applications/kestrova.desktop
share/mime/packages/kestrova.xml
share/man/man1/kestrova.1.gz
share/man/man1/kestrova-engine.1.gz
share/icons/hicolor/scalable/apps/kestrova.svg
share/icons/hicolor/16x16/apps/kestrova.png
share/icons/hicolor/22x22/apps/kestrova.png
share/icons/hicolor/24x24/apps/kestrova.png
share/icons/hicolor/32x32/apps/kestrova.png
share/icons/hicolor/48x48/apps/kestrova.png
share/icons/hicolor/64x64/apps/kestrova.png
share/icons/hicolor/128x128/apps/kestrova.png
share/icons/hicolor/256x256/apps/kestrova.png
share/kestrova/help/index.html
share/kestrova/help/using-help.html
share/kestrova/help/getting-started.html
share/kestrova/examples/ecsi/ecsi.gph
share/kestrova/examples/ecsi/mobi.raw
share/kestrova/examples/ecsi/standard.plm
share/doc/kestrova/HEADLESS.md
share/doc/kestrova/batch-files.md
"
