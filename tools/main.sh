#!/usr/bin/env bash
# The main job: sets up, builds the engine, builds the sample product's installer with the
# project's tools, installs it without a user interface into a temporary location, shows what
# was installed, and uninstalls it with the installed uninstaller. The installer's own phase and
# result lines are printed as they come. Everything it changes (the install folder, the desktop
# and menu entries, the registry store, the log) lies in one temporary folder, removed at the
# end: HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT point into it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF >/dev/null
cmake --build "$build" --target tarvish

machine=$(mktemp -d)
trap 'rm -rf "$machine"' EXIT
export HOME="$machine/home" TMPDIR="$machine/tmp" TARVISH_SYSTEM_ROOT="$machine/root"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME/applications" "$TMPDIR" "$TARVISH_SYSTEM_ROOT"

installer="$machine/SampleNotesSetup"
echo "== Building the installer of samples/sample-notes"
python3 "$root/tools/make_product.py" --engine "$build/runtime/tarvish" -o "$installer" \
  "$root/samples/sample-notes"

location="$machine/programs/Sample Notes"
log="$machine/install.log"
echo "== Installing into $location"
"$installer" -ui install -location "$location" -desktopshortcut -startmenu -log "$log"

echo "== Installed files"
(cd "$machine" && find "programs" "home/Desktop" "home/.local/share/applications" -mindepth 1 | sort)
echo "== The install record ($location/.setup.txt)"
cat "$location/.setup.txt"
echo "== The installed program"
"$location/bin/sample-notes" "A first note"
"$location/bin/sample-notes"
rm -f "$location/notes.txt"

echo "== Uninstalling with $location/.setup.exe"
"$location/.setup.exe" -ui
if [ -e "$location" ]; then
  echo "the install folder is still there" >&2
  exit 1
fi
echo "== Nothing is left in $machine/programs"
find "$machine/programs" 2>/dev/null || true
