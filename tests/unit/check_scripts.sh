#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Every shell script of the repository through shellcheck (found by its first line,
# so that .ci/run and the Debian maintainer scripts count): a warning or an
# error fails; style notes do not.
#   check_scripts.sh SOURCE_DIR
set -euo pipefail
cd "$1"
scripts=()
while IFS= read -r -d '' file; do
    if [ -f "$file" ] && head -n 1 "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba|da)?sh'; then
        scripts+=("$file")
    fi
done < <(git ls-files -z)
shellcheck --severity=warning --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no warning"
