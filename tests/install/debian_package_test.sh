#!/usr/bin/env bash
# CPack's Debian package of the build BUILD_DIR, made in a fresh folder: one .deb for this
# machine's architecture, holding exactly the files of installed_files.txt under /usr, and
# depending on the Qt, C++ and C libraries the binaries link (found by dpkg-shlibdeps) and on
# Qt's platform plugins.
# Usage: debian_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tapsmith-polesmith ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Version)" ] || fail "no Version"
depends=$(field Depends)
# The package names of "a (>= 1), b": a and b.
depended=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins; do
  grep -qxF "$dependency" <<<"$depended" || fail "Depends lacks $dependency: $depends"
done

# Regular files only (directories start with d, links with l).
dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/found.txt"
diff -u "$here/installed_files.txt" "$work/found.txt" || fail "the package's files differ from installed_files.txt (- expected, + found)"
echo "Debian package OK: $(basename "$deb"), Depends: $depends"
