#!/usr/bin/env bash
# cmake --install of the build BUILD_DIR into a fresh prefix with a space in its path: the
# tree holds exactly the files of installed_files.txt, the copies are the committed files,
# each icon PNG has the size of its folder, the .desktop entries and the AppStream metainfo
# pass their validators, each entry names an installed binary, its icon and its window class,
# and each release is the version the installed program tells.
# Usage: install_tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/some prefix/opt"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install"; }

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/found.txt"
diff -u "$here/installed_files.txt" "$work/found.txt" || fail "the installed tree differs from installed_files.txt (- expected, + found)"

# PNG: the width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

for program in tapsmith polesmith; do
  desktop=$(ls "$prefix"/share/applications/*."${program^}".desktop)
  id=$(basename "$desktop" .desktop)
  metainfo="$prefix/share/metainfo/$id.metainfo.xml"

  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  cmp "$source/apps/$program/manual.txt" "$prefix/share/doc/$program/manual.txt" || fail "$program's manual"
  cmp "$source/LICENSE" "$prefix/share/doc/$program/LICENSE" || fail "$program's licence"
  cmp "$source/apps/$program/$program.svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "$program's SVG icon"
  for png in "$prefix"/share/icons/hicolor/*x*/apps/"$id".png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(png_size "$png")" = "$folder" ] || fail "$png is $(png_size "$png"), not $folder"
  done

  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  appstreamcli validate --no-net "$metainfo" >"$work/validate.log" || { cat "$work/validate.log" >&2; fail "appstreamcli validate $metainfo"; }

  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ "$exec_line" = "$program" ] || fail "$id.desktop: Exec=$exec_line, not $program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$id" ] || fail "$id.desktop: Icon=$icon, not $id"
  # The window's class, as Qt names it after the program, ties the window to its entry.
  grep -qx "StartupWMClass=${program^}" "$desktop" || fail "$id.desktop: StartupWMClass is not ${program^}"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "$id: no launchable $id.desktop"
  grep -q "<binary>$program</binary>" "$metainfo" || fail "$id: does not provide the binary $program"
  grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" || fail "$id: metadata licence"
  grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "$id: project licence"

  # The installed program runs without a display and tells its version as the About box
  # does ("Tapsmith v2.5"): the metainfo's release.
  about=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) || fail "$program --version"
  version=${about#"${program^} v"}
  [ "$about" = "${program^} v$version" ] || fail "$program --version printed: $about"
  grep -q "<release version=\"$version\" " "$metainfo" || fail "$id: no release $version, the version of $about"
done

# The desktop entries, the metainfo and the icons together, as a software centre reads them.
appstreamcli validate-tree --no-net "$prefix" >"$work/validate.log" || { cat "$work/validate.log" >&2; fail "appstreamcli validate-tree"; }
echo "install tree OK"
