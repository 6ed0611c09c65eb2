#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs a test on a simulated board: on_board.sh LEDSIM BOARD TRACE [--real-clock] TEST...
# The board's clock is virtual, so that triggers move only when the test
# runs "ledsim advance", unless --real-clock is given.
# Exits 77 (skipped) when this machine cannot serve one: the board needs
# /dev/fuse and, unless run as root, unprivileged user namespaces.
ledsim=$1 board=$2 trace=$3
shift 3
clock=--virtual-clock
if [ "${1:-}" = --real-clock ]; then
    clock=
    shift
fi

if [ ! -c /dev/fuse ] || [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
    echo "SKIP: /dev/fuse is missing or not readable and writable by $(id -un)"
    exit 77
fi
if [ "$(id -u)" -ne 0 ] && ! unshare --user --map-current-user --mount true 2>/dev/null; then
    echo "SKIP: this user may not create user and mount namespaces (unshare -Urm fails)"
    exit 77
fi
export BOARD_TRACE="$trace"
exec "$ledsim" run $clock --trace "$trace" "$board" -- "$@"
