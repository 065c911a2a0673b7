#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test. Tests that
# need an X server get an Xvfb of their own; widgets are drawn offscreen. Then the tests run
# again built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and every
# fuzz target runs for a fixed time from its seeds.
# Z310_FUZZ_SECONDS sets the time per fuzz target (default 30).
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
started=$SECONDS
cd "$root/build"
ctest --output-on-failure -j 2 "$@"
echo "tests: $((SECONDS - started)) s"

# The sanitizer build leaves out the benchmarks and the fuzz targets. The black-box tests
# that drive the program under the X server (label x11, and process_test, which waits for
# the program's windows) are left out there: their waits are sized for the plain build.
# verify_asan_link_order=0 lets tests that preload a stand-in library run.
started=$SECONDS
cmake -S "$root" -B "$root/build-asan" -G Ninja -DZ310_WERROR=ON -DZ310_BENCH=OFF \
  -DZ310_FUZZ=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
echo "sanitizer build: $((SECONDS - started)) s"
started=$SECONDS
cd "$root/build-asan"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j 2 -LE x11 -E '^process_test$' "$@"
echo "sanitizer tests: $((SECONDS - started)) s"

started=$SECONDS
"$root/fuzz/run.sh" "$root/build" "${Z310_FUZZ_SECONDS:-30}"
echo "fuzz: $((SECONDS - started)) s"
