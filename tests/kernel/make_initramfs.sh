#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Packs the guest's whole root file system: busybox, the LED trigger modules
# in load order, uleds.ko, the init script, and programs with every shared
# library that ldd lists for them.
# Usage: make_initramfs.sh KERNEL_ROOT RELEASE ULEDS_KO INIT OUT.cpio.gz [SOURCE=GUEST_PATH ...]
set -euo pipefail
kernel_root=$1 release=$2 uleds=$3 init=$4 out=$5
shift 5

root=$(mktemp -d "$(dirname "$out")/root.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}

busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 ||
    { echo "no static busybox (package busybox-static)" >&2; exit 1; }
cp "$busybox" "$root/bin/busybox"
install -m 755 "$init" "$root/init"

# The order modprobe would load them in, dependencies first.
: >"$root/modules/order"
for module in ledtrig-timer ledtrig-heartbeat ledtrig-oneshot ledtrig-default-on ledtrig-pattern; do
    modprobe -d "$kernel_root" -S "$release" --show-depends "$module" | while read -r verb path _; do
        [ "$verb" = insmod ] || continue
        name=$(basename "$path")
        grep -qx "$name" "$root/modules/order" && continue
        cp "$path" "$root/modules/$name"
        echo "$name" >>"$root/modules/order"
    done
done
cp "$uleds" "$root/modules/uleds.ko"
echo uleds.ko >>"$root/modules/order"

copy_file() { # SOURCE GUEST_PATH
    mkdir -p "$root$(dirname "$2")"
    cp -L "$1" "$root$2"
}
for pair in "$@"; do
    source=${pair%%=*} guest_path=${pair#*=}
    copy_file "$source" "$guest_path"
    # "name => /path (address)" or "/path (address)"; static programs list none.
    libraries=$(ldd "$source" 2>/dev/null || true)
    if grep 'not found' <<<"$libraries"; then
        echo "$source: a shared library is missing" >&2
        exit 1
    fi
    sed -n -e 's/.*=> \(\/[^ ]*\).*/\1/p' -e 's/^\s*\(\/[^ ]*\).*/\1/p' <<<"$libraries" |
        while read -r library; do
            [ -e "$root$library" ] || copy_file "$library" "$library"
        done
done

(cd "$root" && find . -print0 | cpio --null -o -H newc --quiet) | gzip -1 >"$out"
