#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, the address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each for SECONDS (default 25), starting from its seeds in
# tests/fuzz/corpus/TARGET. New inputs it finds go to build-fuzz/corpus/TARGET; the seeds in the
# repository stay as they are. Any finding (a crash, an overrun, undefined behaviour, a leak, a
# failed check, an input that takes over 10 s or 2 GB) fails the run; the input is kept in
# build-fuzz/findings/TARGET/ and its report in build-fuzz/TARGET.log.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 300 fuzz_raster
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-25}
shift || true
out="$top/build-fuzz"
mkdir -p "$out"

CC=clang CXX=clang++ cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_FUZZ=ON -DGP_SANITIZE=ON \
  -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF -DGP_BUILD_ASSETS=OFF > "$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j"$(nproc)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  start=$(date +%s)
  if UBSAN_OPTIONS=print_stacktrace=1 "$out/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$top/tests/fuzz/corpus/$t" \
      > "$out/$t.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log")
    echo "fuzz: $t: ${runs:-?} runs in $(( $(date +%s) - start )) s, nothing found"
  else
    echo "fuzz: $t FOUND A PROBLEM (input in build-fuzz/findings/$t/, report in build-fuzz/$t.log):"
    grep -E "ERROR|runtime error|check failed|SUMMARY|Test unit written" "$out/$t.log" | head -20
    failed=1
  fi
done
exit $failed
