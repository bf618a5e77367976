#!/usr/bin/env bash
# Sets up, builds the engine and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF
cmake --build "$build" --target tarvish
"$build/runtime/tarvish" "$@"
