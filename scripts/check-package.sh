#!/usr/bin/env bash
# Installs the package that scripts/package.sh built with apt (as on a family's machine) and plays
# a whole headless visit with the installed command. Needs root, and the build for the visit's
# script (build/tests/e2e/print_visit_script).
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
fail() { echo "check-package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
deb=$(ls "$top"/build-package/garagepals_*.deb | grep -v dbgsym)
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/e2e/print_visit_script" 3 "$build/assets" > "$work/visit.txt"
# Games live in /usr/games, which root's PATH leaves out.
export PATH="$PATH:/usr/games"
installed=$(command -v garagepals) || fail "no garagepals command after the install"
[ "$installed" = /usr/games/garagepals ] || fail "garagepals is $installed, not the package's /usr/games/garagepals"
(cd "$work" && garagepals --headless --seed 3 --save-dir "$work/save" --script visit.txt --events events.jsonl)
grep -q '"name":"Level_5"' "$work/events.jsonl" || fail "the installed game did not reach station 5"
if grep '"type":"error"' "$work/events.jsonl"; then fail "the installed game reported errors"; fi
echo "check-package: $(basename "$deb") installs with apt and its garagepals plays a whole visit"
