#!/usr/bin/env bash
# The install wizard's tour: builds the engine (as the main command does), then runs the sample
# product's install wizard under an X server of its own (Xvfb) in a temporary machine, drives
# it by keys through every card to Finish (the custom path), runs the installed uninstaller's
# wizard to its end, and saves a screenshot of each card in build/release/wizard-tour/wizard/.
# Nothing outside the temporary machine and that folder is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
mkdir -p "$build"
buildlog="$build/main-build.log"
: >"$buildlog"
echo "== Building the engine (log: $buildlog)"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF &&
  cmake --build "$build" --target tarvish; } >>"$buildlog" 2>&1; then
  tail -n 30 "$buildlog" >&2
  exit 1
fi
out="$build/wizard-tour"
rm -rf "$out"
echo "== Driving the wizards under Xvfb"
python3 "$root/tests/installer/installer_wizard_test.py" "$root/tools" "$build/runtime/tarvish" \
  "$root/samples/sample-notes" "$out" tour
echo "== The screenshots"
ls "$out/wizard"
