#!/usr/bin/env bash
# Configures and builds into build/ (extra arguments go to CMake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
cmake -S "$root" -B "$root/build" -G Ninja "$@" >/dev/null
echo "configure: $((SECONDS - started)) s"
started=$SECONDS
cmake --build "$root/build" -j "$(nproc)"
echo "build: $((SECONDS - started)) s"
