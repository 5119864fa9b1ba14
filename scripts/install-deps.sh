#!/usr/bin/env bash
# Installs the Debian packages the game needs (scripts/packages-game.txt) and, unless given
# --game, also those of the tests and the package build (scripts/packages.txt).
# As root it installs them; otherwise it prints the exact command to run and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages-game.txt")
[ "${1:-}" = "--game" ] || lists+=("$here/packages.txt")
mapfile -t pkgs < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some packages are missing. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
