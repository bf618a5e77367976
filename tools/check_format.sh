#!/usr/bin/env bash
# Checks that every tracked C++ source (.h, .cpp) is formatted as .clang-format says, with the
# pinned clang-format-14 (installed by setup.sh): prints each difference and exits 1 when a file
# differs. Usage: check_format.sh [FILE...] (default: every tracked .h and .cpp file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format-14 >/dev/null; then
  echo "check_format: clang-format-14 is missing (run tools/setup.sh)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
fi
[ ${#files[@]} -gt 0 ] || exit 0
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format-14 --dry-run -Werror || status=1
if [ $status -ne 0 ]; then
  echo "check_format: files differ from .clang-format (clang-format-14 -i FILE formats one)" >&2
fi
exit $status
