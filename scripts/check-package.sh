#!/usr/bin/env bash
# Installs the two packages that scripts/package.sh built with apt (as on a family's machine),
# checks what they put where, plays a whole headless visit with the installed command and checks
# the defaults file it reads, then purges both and checks that they leave nothing behind. Needs
# root, and the build for the visit's script (build/tests/e2e/print_visit_script).
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
fail() { echo "check-package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "installing the packages needs root"
deb=$(ls "$top"/build-package/garagepals_*.deb)
data=$(ls "$top"/build-package/garagepals-data_*_all.deb)
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${Status}' garagepals 2>/dev/null | grep -q "ok installed"; then
  fail "garagepals is installed already: purge it first, so that the check sees only what these packages do"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
apt-get install -y -qq "$deb" "$data" >/dev/null
# What each package holds: the game and its files in one, the pictures and sounds in the other.
dpkg -L garagepals garagepals-data | sort -u >"$work/files"
for path in /usr/games/garagepals /etc/xdg/garagepals/garagepals.conf /usr/share/man/man6/garagepals.6.gz \
  /usr/share/applications/org.garagepals.GaragePals.desktop /usr/share/metainfo/org.garagepals.GaragePals.metainfo.xml; do
  dpkg -S "$path" 2>/dev/null | grep -q '^garagepals: ' || fail "$path is not in the package garagepals"
done
for path in /usr/share/garagepals/assets/bg_music.mp3 /usr/share/icons/hicolor/16x16/apps/garagepals.png \
  /usr/share/icons/hicolor/scalable/apps/garagepals.svg; do
  dpkg -S "$path" 2>/dev/null | grep -q '^garagepals-data: ' || fail "$path is not in the package garagepals-data"
done
grep -qx /etc/xdg/garagepals/garagepals.conf /var/lib/dpkg/info/garagepals.conffiles ||
  fail "/etc/xdg/garagepals/garagepals.conf is not a conffile"

"$build/tests/e2e/print_visit_script" 3 "$build/assets" > "$work/visit.txt"
# Games live in /usr/games, which root's PATH leaves out.
export PATH="$PATH:/usr/games"
installed=$(command -v garagepals) || fail "no garagepals command after the install"
[ "$installed" = /usr/games/garagepals ] || fail "garagepals is $installed, not the package's /usr/games/garagepals"
(cd "$work" && garagepals --headless --seed 3 --save-dir "$work/save" --script visit.txt --events events.jsonl)
grep -q '"name":"Level_5"' "$work/events.jsonl" || fail "the installed game did not reach station 5"
if grep '"type":"error"' "$work/events.jsonl"; then fail "the installed game reported errors"; fi
# The shipped defaults file is all comments: the game finds every line good and nothing set.
(unset XDG_CONFIG_DIRS; garagepals --check-config) >"$work/check" || { cat "$work/check"; fail "--check-config refuses the shipped file"; }
grep -q "^/etc/xdg/garagepals/garagepals.conf:" "$work/check" || fail "--check-config did not read /etc/xdg/garagepals/garagepals.conf"

apt-get purge -y -qq garagepals garagepals-data >/dev/null
for pkg in garagepals garagepals-data; do
  ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "installed" || fail "$pkg is still there after the purge"
done
# Nothing of theirs is left: no file, no folder of their own, no conffile.
left=()
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && ! [ -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue  # shared folders (/usr/share)
  [ -d "$path" ] && [ -n "$(find "$path" -mindepth 1 -print -quit)" ] && continue  # holds others' files
  left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "the purge left behind: ${left[*]}"
[ ! -e /etc/xdg/garagepals ] || fail "the purge left /etc/xdg/garagepals behind"
echo "check-package: $(basename "$deb") and $(basename "$data") install with apt, play a whole visit and purge without a trace"
