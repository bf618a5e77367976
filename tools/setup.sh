#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; with --bench also the peers the
# benchmarks measure against and the profiler that tools/startup_order.py runs. Safe to run again: it installs only what is missing, and refreshes
# the package lists only when it must install.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libicu-dev zlib1g-dev libdeflate-dev libffi-dev libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  unicode-data bzip2 python3
  clang-format-14
  binutils zip unzip bsdiff
  # graphics, fonts and images
  libcairo2-dev libpixman-1-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev
  # the screen, cursors, the status icon, colour management
  libx11-dev libxext-dev libxcursor-dev libxfixes-dev libdbus-1-dev liblcms2-dev
  # proxy scripts
  duktape-dev
  # GUI tests: a display of their own, input, window queries and fixed fonts
  xvfb xdotool x11-utils x11-apps fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
  # the status icon's tests: a session bus of their own and their watcher
  dbus-daemon libglib2.0-bin python3-dbus python3-gi
  # GUI tests: another program on the clipboard
  xclip
  # the tests' watchdog: the stacks of every thread of a test that hangs
  gdb
  # printing: CUPS, and the tests' PDF readers
  libcups2-dev poppler-utils
  # media: GStreamer, and the tools and plugins that make and play the tests' media
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the browser helper program
  libwebkit2gtk-4.1-dev
  # EPS pictures through Ghostscript
  libgs-dev
)
bench_packages=(tk8.6 netpbm libjpeg-turbo-progs libharfbuzz-bin curl time valgrind)
if [ "${1:-}" = "--bench" ]; then
  packages+=("${bench_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
