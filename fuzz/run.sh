#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Runs every fuzz target of a build for a fixed time, each from its seeds in corpus/NAME/;
# fails on any finding, on a target without seeds and on seeds without a target.
# usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-30}
bin="$build/fuzz"

names=()
for seeds in "$here"/corpus/*/; do names+=("$(basename "$seeds")"); done
for target in "$bin"/*; do
  [[ -x "$target" && -f "$target" ]] || continue
  [[ -d "$here/corpus/$(basename "$target")" ]] ||
    { echo "fuzz: $(basename "$target") has no seeds in fuzz/corpus/" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for name in "${names[@]}"; do
  if [[ ! -x "$bin/$name" ]]; then
    echo "fuzz $name: no target built in $bin" >&2
    failed=$((failed + 1))
    continue
  fi
  # New inputs go to a scratch copy; the committed seeds stay as they are.
  mkdir -p "$work/$name/corpus" "$work/$name/findings"
  cp "$here/corpus/$name"/* "$work/$name/corpus/"
  log="$work/$name/log"
  if "$bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$work/$name/findings/" \
      "$work/$name/corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FINDING" >&2
    grep -E "ERROR|SUMMARY|runtime error|#[0-9]+ 0x" "$log" | head -40 >&2 || tail -40 "$log" >&2
    for f in "$work/$name/findings"/*; do
      [[ -f "$f" ]] && echo "input ($(basename "$f")): $(head -c 512 "$f" | od -An -tx1 | head -8)" >&2
    done
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
