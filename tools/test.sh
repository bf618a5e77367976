#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs every test twice: first on an optimised build
# (some warnings only appear with the optimiser on, and only there do the engine's allocations go
# through the small-block heap), then under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# TARVISH_JOBS caps the build and test parallelism on a shared machine (default: every core).
jobs=${TARVISH_JOBS:-$(nproc)}
# Every test has a time limit (the build sets one on most; this is the one of the rest), and the
# tests' watchdogs tell where a test hangs some seconds before it.
timeout=600
bash "$root/tools/setup.sh"
python3 "$root/tools/check_layers.py" "$root"
bash "$root/tools/check_format.sh"
cmake -S "$root" -B "$root/build/optimised" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_WERROR=ON -DTARVISH_BENCH=ON
cmake --build "$root/build/optimised" -j "$jobs"
ctest --test-dir "$root/build/optimised" --output-on-failure -j "$jobs" --timeout "$timeout"
# The sanitizer build links the engine as a shared library: its test programs and the installers
# its tests build then stay small (each would carry a 100 MB engine of its own).
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVISH_SHARED_ENGINE=ON \
  -DTARVISH_WERROR=ON -DTARVISH_SANITIZE=ON -DTARVISH_FAULT_INJECTION=ON -DTARVISH_BENCH=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout"
