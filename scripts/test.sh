#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, the install, the
# reproducibility and the Debian package checks, the browser build in headless Chromium, the
# Windows build under Wine, then the long run of fifty visits against a build of the game with the
# address, leak and undefined-behaviour sanitizers, then every fuzz target for 20 s
# (scripts/fuzz.sh; any finding fails the run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
# The layers: an include against the table of docs/ARCHITECTURE.md fails the run (under a second).
python3 "$top/scripts/check-layers.py" "$top"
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

# The Windows build (its zip and installer), its test programs and whole visits under Wine,
# against the native game's runs.
"$top/scripts/windows.sh" --tests
/usr/bin/python3 "$top/tests/windows/windows_test.py" "$top/build-windows" "$top/build"

cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE=ON \
  -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF -DGP_BUILD_ASSETS=OFF
cmake --build "$top/build-sanitize" -j"$jobs" --target garagepals
# Leaks that system libraries keep for themselves are not ours to report.
export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
GP_LONG_RUN_EXE="$top/build-sanitize/garagepals" ctest --output-on-failure -L long

# The sanitized window build starts on a virtual display and quits with status 0: no leak, no
# undefined behaviour on the way out.
if command -v Xvfb >/dev/null; then
  scratch=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$scratch/display")" SDL_AUDIODRIVER=dummy "$top/build-sanitize/garagepals" \
    --data "$top/build/assets" --save-dir "$scratch/save" >"$scratch/window.log" 2>&1 &
  game=$!
  sleep 5
  kill -TERM "$game"
  status=0
  wait "$game" || status=$?
  kill "$xvfb" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    cat "$scratch/window.log"
    echo "test.sh: the sanitized window build quit with status $status" >&2
    exit 1
  fi
  rm -rf "$scratch"
fi

"$top/scripts/fuzz.sh" 20
