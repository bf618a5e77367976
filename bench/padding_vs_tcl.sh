#!/usr/bin/env bash
# Times putting into a line far past the end of a short text, which pads the missing lines
# with line delimiters, and deleting a line that does not exist, against the same work in
# tclsh, side by side:
#   put N     put "q" into line N of x, x holding two lines (the time must grow linearly with N)
#   delete N  delete line N of x: the line is not there, so nothing is padded and nothing changes
# Every program prints the length of x and its number of lines, which both sides must agree on.
#
#   bench/padding_vs_tcl.sh            builds a release tvrun in build/bench-release first
#   TVRUN=path/to/tvrun bench/padding_vs_tcl.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tclsh=$(command -v tclsh8.6 || command -v tclsh || true)
if [ -z "$tclsh" ]; then
  echo "tclsh is not installed" >&2
  exit 1
fi

tvrun=${TVRUN:-}
if [ -z "$tvrun" ]; then
  build="$root/build/bench-release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF >/dev/null
  cmake --build "$build" --target tvrun >/dev/null
  tvrun="$build/tools/tvrun"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

put_tvs() {
  cat <<SCRIPT
on startup
  put "a" & return & "b" into x
  put "q" into line $1 of x
  put the length of x && the number of lines of x
end startup
SCRIPT
}
put_tcl() {
  cat <<SCRIPT
set x "a\nb"
set lines [split \$x "\n"]
append x [string repeat "\n" [expr {$1 - [llength \$lines]}]] q
puts "[string length \$x] [llength [split \$x "\n"]]"
SCRIPT
}
delete_tvs() {
  cat <<SCRIPT
on startup
  put "a" & return & "b" into x
  delete line $1 of x
  put the length of x && the number of lines of x
end startup
SCRIPT
}
delete_tcl() {
  cat <<SCRIPT
set x "a\nb"
set x [join [lreplace [split \$x "\n"] [expr {$1 - 1}] [expr {$1 - 1}]] "\n"]
puts "[string length \$x] [llength [split \$x "\n"]]"
SCRIPT
}

# Seconds taken by the command; its output must be the expected text.
measure() {
  local expected=$1
  shift
  local start end output
  start=$(date +%s.%N)
  output=$("$@")
  end=$(date +%s.%N)
  if [ "$output" != "$expected" ]; then
    echo "unexpected output from $*: $output" >&2
    exit 1
  fi
  echo "$end - $start" | bc -l
}

printf '%-16s %12s %12s %8s\n' program tvrun tclsh ratio
for case in "put 1000000" "put 2000000" "put 4000000" "delete 2000000"; do
  set -- $case
  "${1}_tvs" "$2" >"$work/$1$2.tvs"
  "${1}_tcl" "$2" >"$work/$1$2.tcl"
  expected="$(($2 + 2)) $2"
  if [ "$1" = delete ]; then expected="3 2"; fi
  ours=$(measure "$expected" "$tvrun" "$work/$1$2.tvs")
  theirs=$(measure "$expected" "$tclsh" "$work/$1$2.tcl")
  printf '%-16s %11.3fs %11.3fs %7.2fx\n' "$1 $2" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
