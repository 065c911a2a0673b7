#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Z310 configuration developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Gives every source file of the tree (tracked or new, not ignored) that lacks one the
# two-line copyright and licence header, in the file's own comment syntax, below a "#!" or
# "<?xml" first line. Files that already carry a licence line are left as they are, so it
# can run again after every merge. Files of other kinds are listed in .reuse/dep5.
set -euo pipefail
cd "$(dirname "$0")/.."

# REUSE-IgnoreStart
copyright="SPDX-FileCopyrightText: 2024 Z310 configuration developers"
licence_tag="SPDX-License-Identifier:"
# REUSE-IgnoreEnd

# add FILE OPEN CLOSE LICENCE BLANK: the header lines as OPEN text CLOSE, then a blank line
# when BLANK is 1.
add() {
  local file=$1 open=$2 close=$3 licence=$4 blank=$5
  [[ $(head -n 5 "$file") != *"$licence_tag"* ]] || return 0
  local header first
  header="$open$copyright$close"$'\n'"$open$licence_tag $licence$close"$'\n'
  [[ $blank -eq 1 ]] && header+=$'\n'
  first=$(head -n 1 "$file")
  {
    if [[ $first == '#!'* || $first == '<?xml'* ]]; then
      printf '%s\n' "$first"
      printf '%s' "$header"
      tail -n +2 "$file"
    else
      printf '%s' "$header"
      cat "$file"
    fi
  } >"$file.header-new"
  chmod --reference="$file" "$file.header-new"
  mv "$file.header-new" "$file"
  echo "$file"
}

git ls-files --cached --others --exclude-standard | sort -u | while read -r file; do
  [[ -f $file ]] || continue
  case "$file" in
    *.cpp | *.h) add "$file" '// ' '' GPL-2.0-or-later 1 ;;
    */CMakeLists.txt | CMakeLists.txt | *.cmake | *.sh | *.bash | *.rules | *.desktop | \
      .ci/* | data/debian/postinst | data/debian/prerm | data/debian/postrm | \
      data/debian/lintian-overrides)
      add "$file" '# ' '' GPL-2.0-or-later 1 ;;
    data/*.[1-8]) add "$file" '.\" ' '' GPL-2.0-or-later 0 ;;
    # The metadata is free of conditions, as its metadata_license says.
    *.metainfo.xml) add "$file" '<!-- ' ' -->' CC0-1.0 0 ;;
  esac
done
