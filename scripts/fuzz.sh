#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for SECONDS (default 60)
# on a corpus seeded from the generated pictures and the example scripts. Not part of the tests.
#   scripts/fuzz.sh [SECONDS]     needs clang and a build with its assets (scripts/build.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$top/build-fuzz"
mkdir -p "$out/png" "$out/text"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I$top"

clang++ $flags $(pkg-config --cflags spng) "$top/tests/fuzz/fuzz_png.cpp" \
  "$top/engine/media/image_codec.cpp" "$top/engine/platform/file_service.cpp" "$top/engine/core/log.cpp" $(pkg-config --libs spng zlib) -o "$out/fuzz_png"
clang++ $flags "$top/tests/fuzz/fuzz_text.cpp" "$top/app/script.cpp" "$top/engine/platform/settings_store.cpp" \
  "$top/engine/platform/paths.cpp" "$top/engine/platform/file_service.cpp" "$top/engine/core/log.cpp" -o "$out/fuzz_text"

for f in DOT.png Car_Wheel_3.png hand_indigation.png View_3_Screw_Main.png; do
  [ -f "$top/build/assets/$f" ] && cp "$top/build/assets/$f" "$out/png/"
done
cp "$top"/tests/scripts/*.txt "$out/text/"

"$out/fuzz_png" -max_total_time="$seconds" -max_len=8192 "$out/png"
"$out/fuzz_text" -max_total_time="$seconds" "$out/text"
