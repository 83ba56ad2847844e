# Shared by the script tests: a scratch directory removed on exit, its own INI file, the
# ECSI graph and raw data copied into it, and fail() counting failures in $failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTROVA_INI="$work/kestrova.ini"
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

cp "$example/ecsi.gph" "$example/mobi.raw" "$work/"
