#!/usr/bin/env bash
# Times the script interpreter (tvrun) against tclsh on the same two programs, side by side: a
# loop of 1,000,000 iterations adding to a variable, and a recursive fibonacci(25). Prints both
# times and their ratio.
#
#   bench/script_vs_tcl.sh            builds a release tvrun in build/bench-release first
#   TVRUN=path/to/tvrun bench/script_vs_tcl.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if ! command -v tclsh8.6 >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y tcl8.6 >/dev/null; else sudo apt-get install -y tcl8.6 >/dev/null; fi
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

cat >"$work/loop.tvs" <<'SCRIPT'
on startup
  put 0 into total
  repeat with i = 1 to 1000000
    put total + i into total
  end repeat
  put total
end startup
SCRIPT
cat >"$work/loop.tcl" <<'SCRIPT'
proc main {} {
  set total 0
  for {set i 1} {$i <= 1000000} {incr i} { set total [expr {$total + $i}] }
  puts $total
}
main
SCRIPT
cat >"$work/fib.tvs" <<'SCRIPT'
on startup
  put fib(25)
end startup

function fib n
  if n < 2 then return n
  return fib(n - 1) + fib(n - 2)
end fib
SCRIPT
cat >"$work/fib.tcl" <<'SCRIPT'
proc fib {n} {
  if {$n < 2} { return $n }
  return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]
}
puts [fib 25]
SCRIPT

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

printf '%-10s %12s %12s %8s\n' program tvrun tclsh ratio
for case in "loop 500000500000" "fib 75025"; do
  set -- $case
  ours=$(measure "$2" "$tvrun" "$work/$1.tvs")
  theirs=$(measure "$2" tclsh8.6 "$work/$1.tcl")
  printf '%-10s %11.3fs %11.3fs %7.2fx\n' "$1" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
