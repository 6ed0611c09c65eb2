#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The bash completion of ledsim and ledhost, loaded as bash-completion
# loads it: each is registered for its tool, and completes verbs, options
# (from the tool's own --help), files by kind, the command of a run, and
# ledhost's LEDs and colours.
#   completion_test.sh LEDSIM LEDHOST SOURCE_DIR
set -uo pipefail
ledsim=$1
ledhost=$2
source_dir=$3
main=$(pkg-config --variable=compatdir bash-completion 2>/dev/null)
main=${main%/*}/bash_completion
[ -r "$main" ] || main=/usr/share/bash-completion/bash_completion
[ -r "$main" ] || { echo "skipped: bash-completion is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# bash-completion's own start, then the two scripts as installed.
# shellcheck disable=SC1090
source "$main"
# shellcheck source=../../tools/ledsim/completion.bash
source "$source_dir/tools/ledsim/completion.bash"
# shellcheck source=../../tools/ledhost/completion.bash
source "$source_dir/tools/ledhost/completion.bash"
PATH=$(dirname "$ledsim"):$(dirname "$ledhost"):$PATH

for tool in ledsim ledhost; do
    registered=$(complete -p "$tool" 2>&1)
    [ "$registered" = "complete -F _$tool $tool" ] || fail "complete -p $tool: $registered"
done

# The words a line completes to, sorted, on one line; the last word is the
# one being completed.
completions() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    # compopt, outside a completion bash runs, says so: not what is tested.
    "_$1" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

cd "$work" || exit 1
touch a.ini b.rec c.txt
mkdir d
while IFS='|' read -r line expected; do
    # shellcheck disable=SC2086 # the line is words
    got=$(completions $line "")
    [ "${line: -1}" = " " ] || got=$(completions $line)
    [ "$got" = "$expected" ] || fail "\"$line\" completes to \"$got\", not \"$expected\""
done <<'CASES'
ledsim pl|plot plug
ledsim l|leds
ledsim --v|--version
ledsim run --v|--version --view --virtual-clock
ledsim diff --j|--json --junit
ledsim check --|--help --json --version
ledsim check |a.ini d
ledsim diff |b.rec d
ledsim diff --junit |a.ini b.rec c.txt d
ledsim run a.ini ech|echo
ledsim run --trace t.txt a.ini -- ech|echo
ledsim sample d --record r.rec ech|echo
ledhost --s|--script
ledhost se|set
ledhost set po|power
ledhost set power r|red
ledhost set power red , net|network
ledhost network o|off on
ledhost trigger status+|status+status2
CASES

[ "$failures" -eq 0 ] || exit 1
echo "ledsim and ledhost complete their verbs, options, files and words"
