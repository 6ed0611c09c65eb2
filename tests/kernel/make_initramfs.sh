#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Packs the guest's whole root file system: busybox, the LED trigger modules
# in load order, uleds.ko, the init script, and programs with every shared
# library that ldd lists for them.
# Usage: make_initramfs.sh KERNEL_ROOT RELEASE ULEDS_KO INIT OUT.cpio.gz [SOURCE=GUEST_PATH ...]
# ULEDS_KO may be empty: the guest then gets no uleds. For a guest of another
# architecture: LED_GUEST_BUSYBOX (a static busybox of the guest's; default
# the host's), LED_GUEST_MODULES (the modules to load, by name; default the
# trigger modules), LED_GUEST_LDD (a command that lists a program's shared
# libraries as ldd does; default ldd).
set -euo pipefail
kernel_root=$1 release=$2 uleds=$3 init=$4 out=$5
shift 5

root=$(mktemp -d "$(dirname "$out")/root.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}

read -ra ldd <<<"${LED_GUEST_LDD:-ldd}"
needs_libraries() { readelf -d "$1" 2>/dev/null | grep -q '(NEEDED)'; }
busybox=${LED_GUEST_BUSYBOX:-$(command -v busybox || true)}
[ -n "$busybox" ] && ! needs_libraries "$busybox" ||
    { echo "no static busybox (package busybox-static)" >&2; exit 1; }
cp "$busybox" "$root/bin/busybox"
install -m 755 "$init" "$root/init"

# The order modprobe would load them in, dependencies first.
: >"$root/modules/order"
read -ra modules <<<"${LED_GUEST_MODULES:-ledtrig-timer ledtrig-heartbeat ledtrig-oneshot ledtrig-default-on ledtrig-pattern}"
for module in "${modules[@]}"; do
    modprobe -d "$kernel_root" -S "$release" --show-depends "$module" | while read -r verb path _; do
        [ "$verb" = insmod ] || continue
        name=$(basename "$path")
        grep -qx "$name" "$root/modules/order" && continue
        cp "$path" "$root/modules/$name"
        echo "$name" >>"$root/modules/order"
    done
done
if [ -n "$uleds" ]; then
    cp "$uleds" "$root/modules/uleds.ko"
    echo uleds.ko >>"$root/modules/order"
fi

copy_file() { # SOURCE GUEST_PATH
    mkdir -p "$root$(dirname "$2")"
    cp -L "$1" "$root$2"
}
for pair in "$@"; do
    source=${pair%%=*} guest_path=${pair#*=}
    copy_file "$source" "$guest_path"
    needs_libraries "$source" || continue
    # "name => /path (address)" or "/path (address)".
    libraries=$("${ldd[@]}" "$source" 2>/dev/null || true)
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
