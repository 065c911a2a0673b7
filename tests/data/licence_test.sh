#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# licence_test.sh SOURCE_FOLDER: every file of the tree states its copyright and licence,
# in a header of its own or, where it cannot hold one, in .reuse/dep5. reuse lint names the
# files that do not.
set -euo pipefail
if ! command -v reuse >/dev/null; then
  echo "SKIPPED: reuse is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
if ! report=$(reuse --root "$1" lint 2>&1); then
  echo "$report"
  echo "FAIL: files without copyright or licence, listed above: scripts/license-headers.sh" \
    "gives source files their header; other files go into .reuse/dep5" >&2
  exit 1
fi
echo "PASS"
