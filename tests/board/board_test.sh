# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# shellcheck shell=bash
# Sourced by the board's shell tests: skips them (77) where no board can be
# served, and gives them $work, a directory removed on exit (a test that
# sets its own EXIT trap removes it there too); fail, which reports a
# failure and counts it in $failures; and wait_until.
# shellcheck source=skip_without_board.sh
. "$(dirname "${BASH_SOURCE[0]}")/skip_without_board.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds
# (0) or SECONDS have gone (1).
wait_until() {
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
