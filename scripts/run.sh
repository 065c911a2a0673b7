#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Installs what is missing, builds, and starts the program with the virtual keyboard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: starting z310-config on Qt's offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/bin/z310-config" Simulate "$@"
