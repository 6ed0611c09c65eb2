#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs observe.sh on ledsim and on the real kernel's LEDs (made through
# uleds in a qemu guest, from the same board.ini) and fails unless both
# print the same observations, at least MIN_OBSERVATIONS of them.
# Exit 77 (skip) when this machine can serve no simulated board or has no
# qemu. Usage:
#   run_differential.sh LEDSIM GUEST_ENTRY FILE_OBSERVER WORK_DIR KERNEL_TEST_DIR
# The kernel comes from the kernel test's cache (KERNEL_TEST_DIR/kernels)
# unless LED_KERNEL_CACHE says otherwise.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
ledsim=$1 guest=$2 observer=$3 work=$4
export LED_KERNEL_CACHE=${LED_KERNEL_CACHE:-$5/kernels}
# The kernel triggers of board.ini, in the order the kernel lists them.
export LED_GUEST_MODULES="ledtrig-timer ledtrig-heartbeat ledtrig-oneshot ledtrig-default-on \
ledtrig-pattern ledtrig-transient"
readonly MIN_OBSERVATIONS=40

command -v qemu-system-x86_64 >/dev/null ||
    { echo "SKIP: qemu-system-x86_64 not installed (package qemu-system-x86)"; exit 77; }
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 ||
    { echo "no static busybox (package busybox-static)"; exit 1; }
mkdir -p "$work"
applets=$(mktemp -d)
trap 'rm -rf "$applets"' EXIT
# The same shell and tools as in the guest, so that both sides word their
# errors alike.
"$busybox" --install -s "$applets"

status=0
"$here/../board/on_board.sh" "$ledsim" "$here/board.ini" "$work/ledsim.trace" --real-clock \
    env PATH="$applets" "$busybox" sh "$here/observe.sh" "$observer" >"$work/ledsim.out" || status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/ledsim.out"
    exit "$status"
fi

status=0
"$here/../kernel/run_in_qemu.sh" "$work/qemu" "$guest=/guest/entry" \
    "$here/board.ini=/guest/board.ini" "$here/observe.sh=/guest/observe.sh" \
    "$observer=/guest/file_observer" >"$work/qemu.log" ||
    status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/qemu.log"
    exit "$status"
fi
sed -n '/^--- observations begin$/,/^--- observations end$/p' "$work/qemu/console.log" |
    grep -E '^[0-9]{2,} ' >"$work/kernel.out" || true

observations=$(wc -l <"$work/kernel.out")
if ! diff -u --label kernel --label ledsim "$work/kernel.out" "$work/ledsim.out"; then
    echo "FAIL: ledsim and the kernel differ (- kernel, + ledsim)"
    exit 1
fi
echo "$observations observations, the same on the kernel and on ledsim"
[ "$observations" -ge "$MIN_OBSERVATIONS" ] ||
    { echo "FAIL: fewer than $MIN_OBSERVATIONS observations"; exit 1; }
