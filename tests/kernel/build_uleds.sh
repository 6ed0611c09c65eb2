#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the kernel's user-space LED driver (drivers/leds/uleds.c), which
# the distribution's kernel leaves out, as an out-of-tree module for the
# given kernel release. Usage: build_uleds.sh RELEASE OUT_DIR
set -euo pipefail
release=$1 out=$2

source_tarball=$(ls /usr/src/linux-source-*.tar.xz 2>/dev/null | sort -V | tail -n 1)
[ -n "$source_tarball" ] || { echo "no /usr/src/linux-source-*.tar.xz (package linux-source-6.1)" >&2; exit 1; }
headers=/lib/modules/$release/build
[ -e "$headers/Makefile" ] || { echo "no kernel headers at $headers (package linux-headers-amd64)" >&2; exit 1; }

mkdir -p "$out"
[ -e "$out/uleds.ko" ] && exit 0
member=$(basename "$source_tarball" .tar.xz)/drivers/leds/uleds.c
# --occurrence stops reading the tarball once the one file is out.
tar -xJf "$source_tarball" -C "$out" --strip-components=3 --occurrence=1 "$member"
echo 'obj-m := uleds.o' >"$out/Kbuild"
make -s -C "$headers" M="$(realpath "$out")" modules
