#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Boots Debian's stock kernel for ARCH on qemu's virt machine with GPIO LEDs
# in its device tree (leds.dtsi) and an initramfs that holds the given
# programs of that architecture, and turns the guest's closing
# "N passed, M failed" line into the exit status. Exit 77 (skip) when qemu
# is missing.
# Usage: run_in_qemu.sh ARCH WORK_DIR SOURCE=GUEST_PATH ...   (ARCH: arm64, armhf)
# One SOURCE must go to /guest/entry: init runs it.
# Environment: LED_QEMU_ACCEL (default tcg), LED_QEMU_TIME_LIMIT in seconds
# (default 300), LED_KERNEL_CACHE (where the unpacked kernel and busybox
# are kept; default WORK_DIR/kernels).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
kernel_tests=$here/../kernel
arch=$1 work=$2
shift 2

# Per architecture: qemu's system and user emulators, the kernel's flavour,
# the machine (32-bit: without highmem, whose PCI windows above 4 GiB the
# armmp kernel, built without LPAE, cannot reach), the CPU, uname's name and
# the target's loader.
case "$arch" in
arm64)
    qemu_system=qemu-system-aarch64 qemu_user=qemu-aarch64 flavour=arm64
    machine_type=virt cpu=cortex-a57 native=aarch64 loader=/lib/ld-linux-aarch64.so.1
    ;;
armhf)
    qemu_system=qemu-system-arm qemu_user=qemu-arm flavour=armmp
    machine_type=virt,highmem=off cpu=cortex-a15 native=armv7l loader=/lib/ld-linux-armhf.so.3
    ;;
*)
    echo "unknown architecture $arch" >&2
    exit 1
    ;;
esac

qemu=$(command -v "$qemu_system" || true)
[ -n "$qemu" ] || { echo "SKIP: $qemu_system not installed (package qemu-system-arm)"; exit 77; }
command -v dtc >/dev/null || { echo "dtc not installed (package device-tree-compiler)"; exit 1; }
cache=${LED_KERNEL_CACHE:-$work/kernels}
kernel_root=$("$kernel_tests/fetch_kernel.sh" "$flavour" "$cache")
release=$(basename "$(ls -d "$kernel_root"/lib/modules/* | sort -V | tail -n 1)")
echo "kernel $release"

# The guest's busybox, of its architecture, unpacked like the kernel.
busybox=$("$kernel_tests/fetch_package.sh" "busybox-static:$arch" "$cache")/bin/busybox

# Off a host of the guest's architecture the target's own loader lists the
# libraries, under qemu-user.
guest_ldd=ldd
if [ "$(uname -m)" != "$native" ]; then
    command -v "$qemu_user" >/dev/null || { echo "$qemu_user not installed (package qemu-user)"; exit 1; }
    guest_ldd="$qemu_user -L / $loader --list"
fi

mkdir -p "$work"
LED_GUEST_BUSYBOX=$busybox LED_GUEST_LDD=$guest_ldd \
    LED_GUEST_MODULES="ledtrig-timer leds-gpio" \
    "$kernel_tests/make_initramfs.sh" "$kernel_root" "$release" "" "$kernel_tests/init" \
    "$work/initramfs.cpio.gz" "$@"

# qemu's own device tree for this machine (the same CPUs and memory as the
# boot, or the kernel sees others), with the LEDs added.
machine=(-machine "$machine_type,accel=${LED_QEMU_ACCEL:-tcg}" -cpu "$cpu" -smp 1 -m 512)
"$qemu" "${machine[@]}" -machine dumpdtb="$work/virt.dtb" -display none >/dev/null
dtc -q -I dtb -O dts -o "$work/virt.dts" "$work/virt.dtb"
cat "$work/virt.dts" "$here/leds.dtsi" | dtc -q -I dts -O dtb -o "$work/leds.dtb" -

"$kernel_tests/boot_guest.sh" "$work/console.log" "$qemu" "${machine[@]}" -display none -monitor none \
    -serial stdio -no-reboot -kernel "$kernel_root/boot/vmlinuz-$release" -dtb "$work/leds.dtb" \
    -initrd "$work/initramfs.cpio.gz" -append "console=ttyAMA0 quiet panic=-1 oops=panic"
