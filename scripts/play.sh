#!/usr/bin/env bash
# Installs what the game needs, builds only the game and its assets, and starts it in a window.
# Arguments go to the game (garagepals --help lists them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" --game
exec "$top/build/garagepals" "$@"
