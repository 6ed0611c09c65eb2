#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs a qemu command line whose guest prints its checks on the serial
# console, keeps the console, and turns the guest's closing
# "N passed, M failed" line into the exit status: qemu exits 0 whatever the
# guest did. Fails on a kernel panic, a guest that outlives the time limit,
# a qemu failure or a missing summary.
# Usage: boot_guest.sh CONSOLE_LOG QEMU ARGUMENT...
# Environment: LED_QEMU_TIME_LIMIT in seconds (default 300).
set -euo pipefail
console=$1
shift

time_limit=${LED_QEMU_TIME_LIMIT:-300}
status=0
timeout "$time_limit" "$@" </dev/null | tr -d '\r' | tee "$console" || status=${PIPESTATUS[0]}

if grep -q 'Kernel panic' "$console"; then
    echo "FAIL: the kernel panicked"
    exit 1
fi
if [ "$status" -eq 124 ]; then
    echo "FAIL: the guest did not finish within $time_limit s"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "FAIL: qemu exited with status $status"
    exit 1
fi
summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$console" || true)
[ -n "$summary" ] || { echo "FAIL: the guest printed no summary"; exit 1; }
read -r passed _ failed _ <<<"$summary"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
