#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Downloads Debian's stock kernel image for ARCH (the package that
# linux-image-ARCH depends on) and unpacks it into CACHE_DIR, never into the
# machine's /boot: the guest boots it from there. One directory per package
# version, so a warm run downloads nothing and a new kernel gets its own.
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
version=$(apt-cache show --no-all-versions "$image:$package_arch" | sed -n 's/^Version: //p' | head -n 1)
[ -n "$version" ] || { echo "no version of $image:$package_arch known to apt" >&2; exit 1; }

root=$cache/$image-$version
if [ ! -e "$root/.complete" ]; then
    rm -rf "$root" && mkdir -p "$root/debs"
    (cd "$root/debs" && apt-get download -qq "$image:$package_arch" >/dev/null)
    for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
    rm -rf "$root/debs"
    # The package leaves modules.dep to its postinst: modprobe needs it.
    for modules in "$root"/lib/modules/*; do depmod -b "$root" "$(basename "$modules")"; done
    touch "$root/.complete"
fi
echo "$root"
