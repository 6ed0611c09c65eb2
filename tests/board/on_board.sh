#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs a test on a simulated board: on_board.sh LEDSIM BOARD TRACE [--real-clock] TEST...
# The board's clock is virtual, so that triggers move only when the test
# runs "ledsim advance", unless --real-clock is given.
# Exits 77 (skipped) when this machine cannot serve one.
ledsim=$1 board=$2 trace=$3
shift 3
clock=--virtual-clock
if [ "${1:-}" = --real-clock ]; then
    clock=
    shift
fi

# shellcheck source=skip_without_board.sh
. "$(dirname "$0")/skip_without_board.sh"
export BOARD_TRACE="$trace"
exec "$ledsim" run $clock --trace "$trace" "$board" -- "$@"
