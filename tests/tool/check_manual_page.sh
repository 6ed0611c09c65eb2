#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A tool's manual page and its --help name the same verbs and the same
# options: every one in either is in the other. The help of ledsim's verbs
# (ledsim VERB --help) counts too.
#   check_manual_page.sh TOOL PAGE.scd
set -euo pipefail
tool=$1
page=$2
name=$(basename "$tool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One section of the page: from "# TITLE" to the next title.
section() { awk -v title="# $1" '$0 == title { inside = 1; next } /^# / { inside = 0 } inside' "$page"; }
# The terms of a section's list: each line that a tab-indented line follows.
terms() { section "$1" | awk '/^\t/ && prev !~ /^(\t|$)/ { print prev } { prev = $0 }'; }

"$tool" --help >"$work/help"
# The verbs: "  ledsim VERB ..." lines of ledsim's help, the "Commands:" list
# of ledhost's.
if [ "$name" = ledsim ]; then
    sed -nE 's/^  ledsim ([a-z][a-z-]*)( .*)?$/\1/p' "$work/help"
else
    sed -n '/^Commands:$/,/^$/p' "$work/help" | sed -nE 's/^  ([a-z][a-z-]*)( .*)?$/\1/p'
fi | sort -u >"$work/help-verbs"
[ -s "$work/help-verbs" ] || { echo "FAIL: $name --help names no verb"; exit 1; }
cp "$work/help" "$work/all-help"
if [ "$name" = ledsim ]; then
    while read -r verb; do
        "$tool" "$verb" --help >>"$work/all-help" || { echo "FAIL: $name $verb --help fails"; exit 1; }
    done <"$work/help-verbs"
fi
# The options: each option line's words before its explanation.
grep -E '^  -' "$work/all-help" | sed -E 's/^  //; s/  .*//' |
    grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u >"$work/help-options"

# In the page: the terms of COMMANDS (first word, and each after ", ") and
# of OPTIONS (its options may be grouped under a "## " heading each).
terms COMMANDS | grep -oE '(^|, )\*[a-z][a-z-]*\*' |
    tr -d '*, ' | sort -u >"$work/page-verbs"
terms OPTIONS | grep -oE '\*--?[A-Za-z][A-Za-z-]*\*' | tr -d '*' |
    sort -u >"$work/page-options"

failures=0
compare() {
    local what=$1
    if ! diff -u --label "$name --help" --label "$(basename "$page")" \
        "$work/help-$what" "$work/page-$what" >"$work/diff"; then
        echo "FAIL: the $what of $name --help (-) and of its manual page (+) differ:"
        grep -E '^[-+]' "$work/diff" | grep -vE '^(---|\+\+\+) '
        failures=$((failures + 1))
    fi
}
compare verbs
compare options
[ "$failures" -eq 0 ] || exit 1
echo "$name: the manual page names the $(wc -l <"$work/help-verbs") verbs and" \
    "$(wc -l <"$work/help-options") options of --help, and no other"
