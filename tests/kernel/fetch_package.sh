#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Downloads one Debian package with apt-get download and unpacks it into
# CACHE_DIR, never installing it. One directory per package version, so a
# warm run downloads nothing and a new version gets its own. Prints the
# unpacked root.
# Usage: fetch_package.sh PACKAGE:ARCH CACHE_DIR
set -euo pipefail
package=$1 cache=$2

version=$(apt-cache show --no-all-versions "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)
[ -n "$version" ] || { echo "no version of $package known to apt (apt-get update?)" >&2; exit 1; }

root=$cache/${package%%:*}-$version
if [ ! -e "$root/.complete" ]; then
    rm -rf "$root" && mkdir -p "$root/debs"
    (cd "$root/debs" && apt-get download -qq "$package" >/dev/null)
    for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
    rm -rf "$root/debs"
    touch "$root/.complete"
fi
echo "$root"
