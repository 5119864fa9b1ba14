#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, the install, the
# reproducibility and the Debian package checks, the browser build in headless Chromium, then the
# long run of fifty visits against a build of the game with the address, leak and
# undefined-behaviour sanitizers, then every fuzz target for 20 s (scripts/fuzz.sh; any finding
# fails the run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
jobs=$(nproc)

cd "$top/build"
ctest --output-on-failure -j"$jobs" -LE long

# The install: staged and played without its build tree; the same bytes from another folder; the
# Debian package built, installed with apt and played with the installed command.
"$top/scripts/check-install.sh" "$top/build"
"$top/scripts/check-reproducible.sh" "$top/build"
"$top/scripts/package.sh"
"$top/scripts/check-package.sh" "$top/build"

# The browser build, played in headless Chromium against the native game's runs.
"$top/scripts/web.sh"
/usr/bin/python3 "$top/tests/web/web_test.py" "$top/build-web" "$top/build"

cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE=ON \
  -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF -DGP_BUILD_ASSETS=OFF
cmake --build "$top/build-sanitize" -j"$jobs" --target garagepals
GP_LONG_RUN_EXE="$top/build-sanitize/garagepals" ctest --output-on-failure -L long

"$top/scripts/fuzz.sh" 20
