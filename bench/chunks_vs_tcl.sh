#!/usr/bin/env bash
# Times chunk access in tvrun against the same work in tclsh, side by side:
#   foreach  "repeat for each line" over a text of N lines (100,000 and 200,000: the time must
#            grow linearly with the text's length)
#   index    "line i of x" for every i of a 10,000-line text in a counted loop (each access walks
#            the text from its start, as [lindex [split ...]] does in tclsh)
#   build    only the building of the text by appending lines, so that its share of the
#            foreach rows can be subtracted
# Every program prints the sum of its lines (build: the number of lines), which both sides must
# agree on.
#
#   bench/chunks_vs_tcl.sh            builds a release tvrun in build/bench-release first
#   TVRUN=path/to/tvrun bench/chunks_vs_tcl.sh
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

build_tvs() {
  cat <<SCRIPT
on startup
  repeat with i = 1 to $1
    put i & return after t
  end repeat
  put $1
end startup
SCRIPT
}
build_tcl() {
  cat <<SCRIPT
proc main {} {
  set t ""
  for {set i 1} {\$i <= $1} {incr i} { append t \$i "\n" }
  puts $1
}
main
SCRIPT
}
foreach_tvs() {
  cat <<SCRIPT
on startup
  repeat with i = 1 to $1
    put i & return after t
  end repeat
  put 0 into total
  repeat for each line l in t
    put total + l into total
  end repeat
  put total
end startup
SCRIPT
}
foreach_tcl() {
  cat <<SCRIPT
proc main {} {
  set t ""
  for {set i 1} {\$i <= $1} {incr i} { append t \$i "\n" }
  set total 0
  foreach l [split [string trimright \$t "\n"] "\n"] { set total [expr {\$total + \$l}] }
  puts \$total
}
main
SCRIPT
}
index_tvs() {
  cat <<SCRIPT
on startup
  repeat with i = 1 to $1
    put i & return after t
  end repeat
  put 0 into total
  repeat with i = 1 to $1
    put total + line i of t into total
  end repeat
  put total
end startup
SCRIPT
}
index_tcl() {
  cat <<SCRIPT
proc main {} {
  set t ""
  for {set i 1} {\$i <= $1} {incr i} { append t \$i "\n" }
  set total 0
  for {set i 0} {\$i < $1} {incr i} { set total [expr {\$total + [lindex [split \$t "\n"] \$i]}] }
  puts \$total
}
main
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
for case in "build 100000" "build 200000" "foreach 100000" "foreach 200000" "index 10000"; do
  set -- $case
  "${1}_tvs" "$2" >"$work/$1$2.tvs"
  "${1}_tcl" "$2" >"$work/$1$2.tcl"
  sum=$(($2 * ($2 + 1) / 2))
  if [ "$1" = build ]; then sum=$2; fi
  ours=$(measure "$sum" "$tvrun" "$work/$1$2.tvs")
  theirs=$(measure "$sum" "$tclsh" "$work/$1$2.tcl")
  printf '%-16s %11.3fs %11.3fs %7.2fx\n' "$1 $2" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
