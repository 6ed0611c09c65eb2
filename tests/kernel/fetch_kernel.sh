#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Downloads Debian's stock kernel image for ARCH (the package that
# linux-image-ARCH depends on) and unpacks it into CACHE_DIR, never into the
# machine's /boot: the guest boots it from there (fetch_package.sh: one
# directory per package version, so a warm run downloads nothing).
# Prints the unpacked root; its boot/vmlinuz-RELEASE and lib/modules/RELEASE
# are the guest's kernel and modules.
# Usage: fetch_kernel.sh ARCH CACHE_DIR   (ARCH: amd64, arm64, armmp, ...)
set -euo pipefail
flavour=$1 cache=$2
package_arch=${LED_KERNEL_PACKAGE_ARCH:-$flavour}
[ "$flavour" = armmp ] && package_arch=${LED_KERNEL_PACKAGE_ARCH:-armhf}

# "Depends: linux-image-6.1.0-28-amd64" (or the -unsigned one on some arches).
image=$(apt-cache depends --no-recommends --no-suggests "linux-image-$flavour:$package_arch" 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^ :]*\).*/\1/p' | head -n 1)
[ -n "$image" ] || { echo "no package linux-image-$flavour:$package_arch known to apt (apt-get update?)" >&2; exit 1; }
root=$("$(dirname "$0")/fetch_package.sh" "$image:$package_arch" "$cache")
# The package leaves modules.dep to its postinst: modprobe needs it.
for modules in "$root"/lib/modules/*; do
    [ -e "$modules/modules.dep" ] || depmod -b "$root" "$(basename "$modules")"
done
echo "$root"
