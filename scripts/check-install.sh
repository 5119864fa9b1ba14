#!/usr/bin/env bash
# Installs a build into a staging folder (cmake --install with DESTDIR), checks the desktop entry
# and the AppStream file with their validators and the tree's contents, then moves the build tree
# away and plays a whole headless visit with the staged game alone.
#   scripts/check-install.sh [BUILD_DIR]      default build/ (needs its tests/e2e/print_visit_script)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
moved="$build.moved-away"
restore() {
  if [ -d "$moved" ]; then mv "$moved" "$build"; fi
  rm -rf "$work"
}
trap restore EXIT

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"
fail() { echo "check-install: $*" >&2; exit 1; }

[ -x "$usr/bin/garagepals" ] || fail "no usr/bin/garagepals"
[ -f "$usr/share/garagepals/assets/bg_music.mp3" ] || fail "no assets in usr/share/garagepals/assets"
[ -z "$(find "$usr/share/garagepals" -name '_*')" ] || fail "review sheets were installed: $(find "$usr/share/garagepals" -name '_*')"
[ -f "$usr/share/man/man6/garagepals.6" ] || fail "no man page in section 6"
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/garagepals.png" ] || fail "no ${size}x${size} icon"
done
[ -f "$usr/share/icons/hicolor/scalable/apps/garagepals.svg" ] || fail "no scalable icon"
# The commented defaults file in the system's configuration folder (/etc with a package's prefix).
conf=$(find "$stage" -path '*/xdg/garagepals/garagepals.conf')
[ -n "$conf" ] || fail "no xdg/garagepals/garagepals.conf"
"$usr/bin/garagepals" --check-config "$conf" >/dev/null || fail "the installed defaults file has a bad line"
grep -q '^Name\[de\]=' "$usr"/share/applications/*.desktop || fail "the installed desktop entry is not translated"
desktop-file-validate "$usr"/share/applications/*.desktop
appstreamcli validate --no-net --pedantic "$usr"/share/metainfo/*.metainfo.xml
[ "$("$usr/bin/garagepals" --version)" = "garagepals $(sed -n 's/^project(GaragePals VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")" ] \
  || fail "--version does not print the project's version"
# The manual page names every option that --help lists.
man=$(sed 's/\\-/-/g' "$usr/share/man/man6/garagepals.6")
for option in $("$usr/bin/garagepals" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$man" || fail "the manual page does not describe $option"
done
if grep -q -F "$build" "$usr/bin/garagepals"; then fail "the build folder $build is compiled into the game"; fi

# The visit's script comes from the build; then the build goes away for the run.
"$build/tests/e2e/print_visit_script" 3 "$build/assets" > "$work/visit.txt"
mv "$build" "$moved"
cd "$work"
"$usr/bin/garagepals" --headless --seed 3 --save-dir "$work/save" --script "$work/visit.txt" \
  --events "$work/events.jsonl"
grep -q '"name":"Level_5"' "$work/events.jsonl" || fail "the staged game did not reach station 5"
if grep '"type":"error"' "$work/events.jsonl"; then fail "the staged game reported errors"; fi
echo "check-install: the staged install plays a whole visit without its build tree"
