#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Boots the distribution's kernel in qemu with an initramfs that holds the
# given programs, and turns the guest's closing "N passed, M failed" line
# into the exit status (boot_guest.sh). Exit 77 (skip) when qemu is missing.
# Usage: run_in_qemu.sh WORK_DIR SOURCE=GUEST_PATH ...
# One SOURCE must go to /guest/entry: init runs it.
# Environment: LED_QEMU_ACCEL (default tcg: KVM hangs on some hosts),
# LED_QEMU_TIME_LIMIT in seconds (default 300), LED_KERNEL_CACHE (where the
# unpacked kernel is kept; default WORK_DIR/kernels), LED_QEMU_ICOUNT (under
# TCG, a guest clock of 2^N ns an instruction, idle time skipped: qemu's
# -icount shift=N,sleep=off; default unset, the host's clock).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
work=$1
shift

qemu=$(command -v qemu-system-x86_64 || true)
[ -n "$qemu" ] || { echo "SKIP: qemu-system-x86_64 not installed (package qemu-system-x86)"; exit 77; }
# Debian's stock kernel, unpacked into a cache of the work directory.
kernel_root=$("$here/fetch_kernel.sh" amd64 "${LED_KERNEL_CACHE:-$work/kernels}")
release=$(basename "$(ls -d "$kernel_root"/lib/modules/* | sort -V | tail -n 1)")
echo "kernel $release"

mkdir -p "$work"
"$here/build_uleds.sh" "$release" "$work/uleds-$release" >/dev/null
"$here/make_initramfs.sh" "$kernel_root" "$release" "$work/uleds-$release/uleds.ko" "$here/init" \
    "$work/initramfs.cpio.gz" "$@"

accel=${LED_QEMU_ACCEL:-tcg}
clock=()
[ "$accel" = tcg ] && [ -n "${LED_QEMU_ICOUNT:-}" ] && clock=(-icount "shift=$LED_QEMU_ICOUNT,sleep=off")
"$here/boot_guest.sh" "$work/console.log" "$qemu" -machine "accel=$accel" "${clock[@]}" -m 512 \
    -smp 1 -display none -monitor none -serial stdio -no-reboot \
    -kernel "$kernel_root/boot/vmlinuz-$release" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 quiet panic=-1 oops=panic"
