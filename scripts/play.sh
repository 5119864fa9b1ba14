#!/usr/bin/env bash
# Builds everything and starts the game in a window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
exec "$top/build/garagepals" "$@"
