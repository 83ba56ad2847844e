#!/bin/sh
# CPack's Debian package of the build tree holds the installed files under /usr, and
# depends on the Qt 6 runtime libraries the programs link and on a font.
set -eu
build=$1
. "$(dirname "$0")/install_common.sh"
needs cpack dpkg-deb dpkg-shlibdeps
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack"; finish "package"; }
package=$(ls "$work"/package/kestrova_*.deb 2>/dev/null || true)
[ -n "$package" ] || { fail "no kestrova_*.deb: $(cat "$work/log")"; finish "package"; }

dpkg-deb -c "$package" | awk '{ print $NF }' | sed 's|^\./||' >"$work/contents"
for file in $installed_files; do
    grep -qx "usr/$file" "$work/contents" || fail "not in the package: /usr/$file"
done
grep -qE '^usr/share/metainfo/.*\.metainfo\.xml$' "$work/contents" ||
    fail "no AppStream metainfo in the package"
# Everything belongs to root and nothing may be written by others.
dpkg-deb -c "$package" | awk '$2 != "root/root" || $1 ~ /^.{8}w/ { print }' >"$work/odd"
[ ! -s "$work/odd" ] || fail "files not owned by root or writable by others: $(cat "$work/odd")"

[ "$(dpkg-deb -f "$package" Package)" = kestrova ] || fail "package name"
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 libqt6printsupport6 \
                  libqt6network6 fonts-dejavu-core; do
    echo "$depends" | grep -q "\b$dependency\b" || fail "Depends lacks $dependency: $depends"
done
# The test tools the build tree links are not what the package needs.
echo "$depends" | grep -q 'gtest\|qt6test' && fail "Depends names a test library: $depends"
finish "package"
