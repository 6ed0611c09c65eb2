#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Boots Debian's stock arm64 kernel on qemu's virt machine with GPIO LEDs
# in its device tree (leds.dtsi) and an initramfs that holds the given
# arm64 programs, and turns the guest's closing "N passed, M failed" line
# into the exit status. Exit 77 (skip) when qemu is missing.
# Usage: run_in_qemu.sh WORK_DIR SOURCE=GUEST_PATH ...
# One SOURCE must go to /guest/entry: init runs it.
# Environment: LED_QEMU_ACCEL (default tcg), LED_QEMU_TIME_LIMIT in seconds
# (default 300), LED_KERNEL_CACHE (where the unpacked kernel and busybox
# are kept; default WORK_DIR/kernels).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
kernel_tests=$here/../kernel
work=$1
shift

qemu=$(command -v qemu-system-aarch64 || true)
[ -n "$qemu" ] || { echo "SKIP: qemu-system-aarch64 not installed (package qemu-system-arm)"; exit 77; }
command -v dtc >/dev/null || { echo "dtc not installed (package device-tree-compiler)"; exit 1; }
cache=${LED_KERNEL_CACHE:-$work/kernels}
kernel_root=$("$kernel_tests/fetch_kernel.sh" arm64 "$cache")
release=$(basename "$(ls -d "$kernel_root"/lib/modules/* | sort -V | tail -n 1)")
echo "kernel $release"

# The guest's busybox, of its architecture, unpacked like the kernel.
busybox=$("$kernel_tests/fetch_package.sh" busybox-static:arm64 "$cache")/bin/busybox

# Off an arm64 host the target's own loader lists the libraries, under qemu-user.
guest_ldd=ldd
if [ "$(uname -m)" != aarch64 ]; then
    command -v qemu-aarch64 >/dev/null || { echo "qemu-aarch64 not installed (package qemu-user)"; exit 1; }
    guest_ldd="qemu-aarch64 -L / /lib/ld-linux-aarch64.so.1 --list"
fi

mkdir -p "$work"
LED_GUEST_BUSYBOX=$busybox LED_GUEST_LDD=$guest_ldd \
    LED_GUEST_MODULES="ledtrig-timer leds-gpio" \
    "$kernel_tests/make_initramfs.sh" "$kernel_root" "$release" "" "$kernel_tests/init" \
    "$work/initramfs.cpio.gz" "$@"

# qemu's own device tree for this machine (the same CPUs and memory as the
# boot, or the kernel sees others), with the LEDs added.
machine=(-machine "virt,accel=${LED_QEMU_ACCEL:-tcg}" -cpu cortex-a57 -smp 1 -m 512)
"$qemu" "${machine[@]}" -machine dumpdtb="$work/virt.dtb" -display none >/dev/null
dtc -q -I dtb -O dts -o "$work/virt.dts" "$work/virt.dtb"
cat "$work/virt.dts" "$here/leds.dtsi" | dtc -q -I dts -O dtb -o "$work/leds.dtb" -

"$kernel_tests/boot_guest.sh" "$work/console.log" "$qemu" "${machine[@]}" -display none -monitor none \
    -serial stdio -no-reboot -kernel "$kernel_root/boot/vmlinuz-$release" -dtb "$work/leds.dtb" \
    -initrd "$work/initramfs.cpio.gz" -append "console=ttyAMA0 quiet panic=-1 oops=panic"
