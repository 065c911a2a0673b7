#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Installs the Debian packages the build, the program and the tests need, when missing;
# with --full also what the fuzz targets need (clang with libFuzzer).
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config ccache
  qt6-base-dev qt6-wayland
  libhidapi-dev libudev-dev
  libxcb-ewmh-dev libxtst-dev libx11-dev libxres-dev
  libwayland-dev libwayland-bin wayland-protocols sway dbus-daemon dbus-bin
  libgtest-dev libgmock-dev libbenchmark-dev umockdev libumockdev-dev
  xvfb xauth xdotool x11-apps x11-utils openbox imagemagick fonts-wqy-microhei fonts-dejavu-core
  weston xwayland dbus-daemon
  desktop-file-utils appstream dpkg-dev file lintian reuse
  util-linux mount
  dbus at-spi2-core python3-pyatspi libglib2.0-bin
)
if [[ "${1:-}" == --full ]]; then
  packages+=(clang llvm libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
run_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install packages" >&2; exit 1; }
  run_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${run_root[@]}" apt-get update -q
"${run_root[@]}" apt-get install -y -q "${missing[@]}"
