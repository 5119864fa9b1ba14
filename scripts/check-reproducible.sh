#!/usr/bin/env bash
# Builds the game a second time, from a copy of the source in another folder into another build
# folder, installs it and the given build, and compares the two installed trees byte for byte:
# no build path may be compiled in and the generated assets must not depend on where or when
# they were made.
#   scripts/check-reproducible.sh [BUILD_DIR]    default build/ (a RelWithDebInfo build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${GP_JOBS:-$(nproc)}

src="$work/elsewhere/garagepals-source"
mkdir -p "$src"
(cd "$top" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$src")
cmake -S "$src" -B "$work/other-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/other-build" -j"$jobs" --target garagepals >/dev/null
DESTDIR="$work/second" cmake --install "$work/other-build" --prefix /usr >/dev/null
DESTDIR="$work/first" cmake --install "$build" --prefix /usr >/dev/null

if ! diff -r "$work/first" "$work/second"; then
  echo "check-reproducible: the build in $build and one made elsewhere differ (above)" >&2
  exit 1
fi
echo "check-reproducible: two builds from different folders install byte-identical files ($(find "$work/first" -type f | wc -l) files)"
