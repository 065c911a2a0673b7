#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Configures and builds into build/ (extra arguments go to CMake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
cmake -S "$root" -B "$root/build" -G Ninja "$@" >/dev/null
echo "configure: $((SECONDS - started)) s"
started=$SECONDS
cmake --build "$root/build" -j "$(nproc)"
echo "build: $((SECONDS - started)) s"
