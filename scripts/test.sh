#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Installs what is missing, builds with warnings as errors, and runs every test but the long
# ones (label "long": cases that must wait out a long real timeout of the program). Tests
# that need an X server get an Xvfb of their own; widgets are drawn offscreen.
#   --full       also the long tests and the benchmarks' build, then the tests again built
#                with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then
#                every fuzz target for a fixed time from its seeds (what CI runs)
#   --list-slow  only print the ten slowest tests of the last run
# Further arguments go to ctest. Z310_FUZZ_SECONDS sets the time per fuzz target (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

full=0
list_slow=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --full) full=1 ;;
    --list-slow) list_slow=1 ;;
    *) ctest_args+=("$arg") ;;
  esac
done

# The ten slowest tests of the last run in a build folder, from ctest's JUnit report.
slowest() {
  local report="$1/Testing/last-run.xml"
  [[ -f "$report" ]] || { echo "no test run in ${1#"$root"/} yet" >&2; return 1; }
  echo "slowest tests of the last run in ${1#"$root"/}:"
  grep -o '<testcase name="[^"]*" classname="[^"]*" time="[^"]*"' "$report" |
    sed -E 's/.*name="([^"]*)".*time="([^"]*)"/\2 \1/' | sort -rn | head -10 |
    awk '{ printf "  %7.1f s  %s\n", $1, $2 }'
}
if [[ $list_slow -eq 1 ]]; then
  slowest "$root/build"
  exit
fi

# Every step says how long it took, failed or not.
step() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "$name: $((SECONDS - started)) s"
  return $status
}

deps_args=()
[[ $full -eq 1 ]] && deps_args=(--full)
step "installs" "$root/scripts/install-deps.sh" "${deps_args[@]}"
"$root/scripts/build.sh" -DZ310_WERROR=ON

display=""
for n in $(seq 127 160); do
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

# Every core runs tests; the ones that put windows on the X server take turns (x_server lock).
jobs=$(nproc)
plain_args=()
[[ $full -eq 1 ]] || plain_args=(-LE long)
cd "$root/build"
status=0
step "tests" ctest --output-on-failure -j "$jobs" --output-junit Testing/last-run.xml \
  "${plain_args[@]}" "${ctest_args[@]}" || status=$?
slowest "$root/build"
[[ $status -eq 0 ]] || exit $status
[[ $full -eq 1 ]] || exit 0

# No test runs the benchmarks or needs the fuzz targets, so the default build leaves them out.
step "benchmark and fuzz build" cmake --build "$root/build" -j "$jobs" --target benchmarks fuzz_targets

# The sanitizer build leaves out the benchmarks and the fuzz targets. The black-box tests
# that drive the program under the X server (label x11, and process_test, which waits for
# the program's windows) or a compositor of their own (label wayland) are left out there:
# their waits are sized for the plain build.
# verify_asan_link_order=0 lets tests that preload a stand-in library run. Debian's build
# flags stay off there: fortified string functions bypass AddressSanitizer's own checks. So
# the package check (install_test) is left out too: no package is made from that build.
asan_build() {
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DZ310_WERROR=ON -DZ310_BENCH=OFF \
    -DZ310_FUZZ=OFF -DZ310_DPKG_BUILDFLAGS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  cmake --build "$root/build-asan" -j "$jobs"
}
step "sanitizer build" asan_build
cd "$root/build-asan"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  step "sanitizer tests" ctest --output-on-failure -j "$jobs" --output-junit Testing/last-run.xml \
  -LE 'x11|wayland' -E '^(process_test|install_test)$' "${ctest_args[@]}"

step "fuzz" "$root/fuzz/run.sh" "$root/build" "${Z310_FUZZ_SECONDS:-30}"
