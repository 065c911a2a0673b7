#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test. Tests that
# need an X server get an Xvfb of their own; widgets are drawn offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DZ310_WERROR=ON

display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
# -noreset: a server that resets when its last client leaves drops whoever connects meanwhile.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done

export DISPLAY="$display" QT_QPA_PLATFORM=offscreen
cd "$root/build"
ctest --output-on-failure -j 2 "$@"
