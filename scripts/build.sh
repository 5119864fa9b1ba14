#!/usr/bin/env bash
# Configures and builds in build/: with --game only the game and its generated assets (what
# scripts/play.sh needs); otherwise also the tests and the benchmarks. Further arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--game" ]; then
  shift
  "$top/scripts/install-deps.sh" --game
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF "$@"
  cmake --build "$top/build" -j"$(nproc)" --target garagepals
else
  "$top/scripts/install-deps.sh"
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=ON "$@"
  cmake --build "$top/build" -j"$(nproc)"
fi
