#!/usr/bin/env bash
# Runs one script test: run_script_test.sh TVRUN PATH/NAME. Compares standard output with
# NAME.out, standard error with NAME.err when it exists (or its first lines with NAME.errhead,
# for errors whose full list is long), and the exit status with 1 for scripts
# named "error_..." and 0 for the others. Shows a diff on a mismatch. Each script runs in a
# fresh, empty working folder of its own, so that files it makes by relative path ("file:x.txt")
# never meet those of another test. HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT point
# into that folder too, so nothing a script does reaches the machine (the registry, the special
# folders and temporary files all land there).
set -u
tvrun=$(realpath "$1")
base=$(realpath -m "$2")
name=$(basename "$base")
# The folder is named after the runner, not "tmp.*", so that no clean-up of another tool's
# temporary folders takes it.
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvish-script.XXXXXXXX")

# No script test opens a window: the display is never inherited.
unset DISPLAY
mkdir -p "$work/run" "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/tmp" "$work/system"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work/tmp" TARVISH_SYSTEM_ROOT="$work/system"
# The project's own fonts, so that font lists and measurements are the same on every machine;
# a script with a NAME.machinefonts file runs with the machine's own fontconfig configuration
# instead (what a user's run reads; fontconfig's caches still land in the test's folder), and is
# skipped (status 77) on a machine that has none.
if [ -f "$base.machinefonts" ]; then
  if [ ! -f /etc/fonts/fonts.conf ]; then
    echo "the machine has no fontconfig configuration (/etc/fonts/fonts.conf): skipped"
    rm -rf "$work"
    exit 77
  fi
  unset FONTCONFIG_FILE FONTCONFIG_PATH
else
  export FONTCONFIG_FILE="$(realpath "$(dirname "$0")/../../graphics/tests/fonts/fonts.conf")"
fi
# The runner is started by its name, as a user would, so that the error line it writes names it
# the same way wherever the build is.
arguments=("$base.tvs")
if [ -f "$base.args" ]; then
  arguments=()
  while IFS= read -r line || [ -n "$line" ]; do
    if [ "$line" = "{}" ]; then arguments+=("$base.tvs"); else arguments+=("$line"); fi
  done <"$base.args"
fi
environment=()
if [ -f "$base.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do environment+=("$line"); done <"$base.env"
fi
(cd "$work/run" && exec env ${environment[@]+"${environment[@]}"} PATH="$(dirname "$tvrun"):$PATH" \
  tvrun ${arguments[@]+"${arguments[@]}"}) >"$work/out" 2>"$work/raw_err" &
runner=$!
# The watchdog: some seconds before CTest's time limit (TARVISH_TEST_TIMEOUT) a runner that has
# not ended is shown (its threads' stacks, where gdb is installed) and killed, so that the
# failure says where the script hung.
limit=${TARVISH_TEST_TIMEOUT:-0}
watcher=
if [ "${limit%.*}" -gt 0 ] 2>/dev/null; then
  limit=${limit%.*}
  margin=$((limit / 4 < 30 ? limit / 4 : 30))
  (
    # Ended early (the runner ended first), it ends its sleep too: nothing is left holding the
    # test's output open.
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep $((limit - margin)) >/dev/null 2>&1 &
    sleeper=$!
    wait "$sleeper"
    kill -0 "$runner" 2>/dev/null || exit 0
    echo "[ WATCHDOG ] script.$name has not ended after $((limit - margin)) s (CTest stops it at $limit s): it hangs."
    echo "--- its output so far:"
    cat "$work/out"
    echo "--- its standard error so far:"
    cat "$work/raw_err"
    echo "--- its threads' stacks, as gdb tells them:"
    timeout 20 gdb -batch -nx -p "$runner" -iex "set debuginfod enabled off" -ex "set print thread-events off" \
      -ex "thread apply all bt" </dev/null 2>&1 || echo "    (gdb did not tell them)"
    echo "[  FAILED  ] script.$name hung"
    kill -KILL "$runner"
  ) &
  watcher=$!
fi
# The folder goes when this shell ends, and the EXIT trap that removes it is set only now, after
# the last child that is ever signalled has been started. A child that a signal ends before it
# has reset the traps it inherited runs them (bash does, and then even $BASHPID and /proc/self
# may still answer as this shell): the watchdog, stopped at once when the runner ends quickly,
# removed the folder while the results were still to be read.
trap 'rm -rf "$work"' EXIT
wait "$runner"
status=$?
if [ -n "$watcher" ]; then
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
fi
sed "s|$tvrun|tvrun|g" "$work/raw_err" >"$work/err"
expected_status=0
case "$name" in error_*) expected_status=1 ;; esac
if [ -f "$base.status" ]; then expected_status=$(cat "$base.status"); fi

failed=0
if [ "$status" -ne "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  echo "--- standard error:"
  cat "$work/err"
  failed=1
fi
if ! diff -u "$base.out" "$work/out"; then
  failed=1
fi
if [ -f "$base.err" ] && ! diff -u "$base.err" "$work/err"; then
  failed=1
fi
if [ -f "$base.errhead" ] && ! diff -u "$base.errhead" <(head -n "$(wc -l <"$base.errhead")" "$work/err"); then
  failed=1
fi
exit $failed
