#!/usr/bin/env bash
# Fuzzes the exchange file's import for a bounded time (not CI): installs clang
# and its runtime, builds the fuzz target apart in build-fuzz with the address
# and undefined-behaviour sanitizers, seeds it from the golden files and the
# damaged shapes of fuzz/corpus (lines joined, cut, garbled) and runs.
#   bash bench/fuzz_exchange.sh [seconds]     (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update
  apt-get install -y clang libclang-rt-14-dev
fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF -DVELMORA_WERROR=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-fuzz -j3 --target exchange_fuzz
corpus=build-fuzz/fuzz/corpus
mkdir -p "$corpus"
cp tests/exchange/golden/*.dat fuzz/corpus/*.dat "$corpus"/
export QT_QPA_PLATFORM=offscreen
# Qt's own allocations at exit are not ours to chase.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
./build-fuzz/fuzz/exchange_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=30 "$corpus"
