#!/usr/bin/env bash
# The main job: sets up, builds the engine, builds the sample product's installer with the
# project's tools, installs it into a temporary location, shows what was installed, and
# uninstalls it with the installed uninstaller. With a display ($DISPLAY names an X server that
# answers) the install and the uninstall are the wizards a person goes through; without one (or
# with TARVISH_FACELESS=1) they run without a user interface. The set-up and the build run
# quietly (their full output goes to build/release/main-build.log), so that the installer's own
# phase and result lines are what one reads. Everything the installer changes (the install
# folder, the desktop and menu entries, the registry store) lies in one temporary machine: HOME,
# the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT point into it; the closing check lists
# everything left in it, and fails when anything of the product is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
mkdir -p "$build"
buildlog="$build/main-build.log"
: >"$buildlog"

# Runs a quiet step: its output goes to the build log, shown only when the step fails.
quietly() {
  if ! "$@" >>"$buildlog" 2>&1; then
    echo "failed: $* (the last lines of $buildlog follow)" >&2
    tail -n 30 "$buildlog" >&2
    exit 1
  fi
}

echo "== Setting up and building the engine (log: $buildlog)"
quietly bash "$root/tools/setup.sh"
quietly cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF
quietly cmake --build "$build" --target tarvish

machine=$(mktemp -d)
trap 'rm -rf "$machine"' EXIT
export HOME="$machine/home" TMPDIR="$machine/tmp" TARVISH_SYSTEM_ROOT="$machine/root"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME/applications" "$TMPDIR" "$TARVISH_SYSTEM_ROOT"
# What the machine holds before the install: the closing check compares with it.
listing() {
  (cd "$machine" && find . -mindepth 1 ! -path ./SampleNotesInstaller ! -path ./install.log | sort)
}

installer="$machine/SampleNotesInstaller"
echo "== Building the installer of samples/sample-notes"
python3 "$root/tools/make_product.py" --engine "$build/runtime/tarvish" -o "$installer" \
  "$root/samples/sample-notes"
before=$(listing)

log="$machine/install.log"
wizard=false
if [ "${TARVISH_FACELESS:-0}" != 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wizard=true
fi
if $wizard; then
  echo "== The install wizard is on $DISPLAY: go through it (the machine is a temporary one)"
  status=0
  "$installer" install -log "$log" || status=$?
  record=$(find "$machine" -name .setup.txt -path '*/Sample Notes/*' | head -n 1)
  if [ -z "$record" ]; then
    echo "== Nothing was installed (the wizard ended with $status)"
  fi
  location=${record%/.setup.txt}
else
  location="$machine/programs/Sample Notes"
  echo "== Installing into $location"
  "$installer" -ui install -location "$location" -desktopshortcut -startmenu -log "$log"
fi

if [ -n "$location" ] && [ -f "$location/.setup.txt" ]; then
  echo "== Installed files"
  (cd "$machine" && for folder in "$location" "$HOME/Desktop" "$XDG_DATA_HOME/applications" \
    "$TARVISH_SYSTEM_ROOT/usr/share/applications"; do
    if [ -d "$folder" ]; then find "${folder#"$machine"/}" -mindepth 1; fi
  done | sort)
  echo "== The install record ($location/.setup.txt)"
  cat "$location/.setup.txt"
  echo "== The installed program"
  "$location/bin/sample-notes" "A first note"
  "$location/bin/sample-notes"
  rm -f "$location/notes.txt"

  echo "== Uninstalling with $location/.setup.exe"
  if $wizard; then
    echo "   (the uninstall wizard is on $DISPLAY)"
    "$location/.setup.exe" -log "$log" || echo "== The uninstall wizard ended with $?"
  else
    "$location/.setup.exe" -ui -log "$log"
  fi
fi

# The uninstaller's worker may still be ending (it removes the emptied registry store as it
# closes): wait for it before looking.
for _ in $(seq 50); do
  pgrep -f "$location/" >/dev/null || break
  sleep 0.1
done
echo "== What is left in the temporary machine (files, folders and registry rows)"
left=$(diff <(echo "$before") <(listing) | sed -n 's/^> //p')
rows=$(python3 - "$XDG_DATA_HOME/tarvish/registry.sqlite3" "$TARVISH_SYSTEM_ROOT/var/lib/tarvish/registry.sqlite3" <<'EOF'
import os, sqlite3, sys
for store in sys.argv[1:]:
    if os.path.exists(store):
        database = sqlite3.connect(store)
        for (name,) in database.execute("SELECT name FROM key_entries WHERE name != ''"):
            print("registry key", name)
        for (name,) in database.execute("SELECT name FROM value_entries"):
            print("registry value", name)
EOF
)
if [ -n "$left$rows" ]; then
  printf '%s\n' $left "$rows" >&2
  echo "something of the product is left" >&2
  exit 1
fi
echo "nothing: only the installer and the log asked for ($log) remain"
