#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Cross builds for arm64 and armhf with Debian's cross toolchains: each
# library must be of its architecture, export exactly its symbols and match
# the ABI baseline of its architecture in abi/; the arm64 unit tests and the
# host tool run under qemu-user, the host tool on the simulated board. armhf has GLib alone for the target (the test support's
# pwrite64 interposer and the simulated board's libfuse3 both assume a
# 64-bit off_t), and is configured without options that switch parts off:
# the tools and the tests must leave themselves out, the library still build.
set -euo pipefail
cd "$(dirname "$0")/../.."

arches=(arm64 armhf)
declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A machine=([arm64]=AArch64 [armhf]=ARM)
# CMAKE_SYSTEM_PROCESSOR of the toolchain files: the baselines' names.
declare -A processor=([arm64]=aarch64 [armhf]=armv7l)

install_target_packages() {
    local packages=(qemu-user abigail-tools libgtest-dev:arm64 libumockdev0:arm64 libstdc++6:arm64
                      libfuse3-dev:arm64 libjson-glib-dev:arm64 libcairo2-dev:arm64)
    for arch in "${arches[@]}"; do
        dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
        packages+=("crossbuild-essential-$arch" "libglib2.0-dev:$arch")
    done
    # The machine of the arm64 GPIO LED test and its device tree.
    packages+=(qemu-system-arm device-tree-compiler)
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${packages[@]}" >/dev/null
}

# umockdev's -dev package and its preload cannot be co-installed with the
# host's (Multi-Arch: no): unpack the target's into the build tree, with a
# .pc file pointing there.
unpack_umockdev() {
    local arch=$1 root=$2
    rm -rf "$root" && mkdir -p "$root/debs"
    (cd "$root/debs" && apt-get download -qq "umockdev:$arch" "libumockdev-dev:$arch" "libumockdev0:$arch")
    for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
    mkdir -p "$root/pkgconfig"
    sed "s|^prefix=.*|prefix=$root/usr|" "$root/usr/lib/${triplet[$arch]}/pkgconfig/umockdev-1.0.pc" \
        >"$root/pkgconfig/umockdev-1.0.pc"
}

check_library() {
    local arch=$1 library=$2
    readelf -h "$library" | grep -q "Machine: *${machine[$arch]}\$" || {
        echo "$library: not a ${machine[$arch]} library"; readelf -h "$library"; exit 1; }
    if [ "$arch" = armhf ]; then
        readelf -h "$library" | grep -q 'hard-float ABI' || { echo "$library: not hard float"; exit 1; }
    fi
    tests/unit/check_exported_symbols.sh "$library"
    local soname
    soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
    tests/abi/check_abi.sh "$library" include "abi/$soname.${processor[$arch]}.abi"
}

cross_build() {
    local arch=$1 build=build-cross/$1 options=()
    if [ "$arch" = arm64 ]; then
        unpack_umockdev "$arch" "$PWD/$build/umockdev"
        # The unit tests and the GPIO LED test: the other suites need
        # namespaces, FUSE or a kernel of the host's.
        options+=(-DLED_EXTRA_PKG_CONFIG_PATH="$PWD/$build/umockdev/pkgconfig" -DLED_TEST_SUITES=gpio)
    fi
    cmake -S . -B "$build" -G Ninja -DLED_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/${triplet[$arch]}.cmake" "${options[@]}"
    cmake --build "$build" -j "$(nproc)"
    check_library "$arch" "$build/src/libled_lib.so"
    while IFS= read -r -d '' program; do
        readelf -h "$program" | grep -q "Machine: *${machine[$arch]}\$" || {
            echo "$program: not built for ${machine[$arch]}"; exit 1; }
        echo "$program: ${machine[$arch]}"
    done < <(find "$build/tools" -type f -perm -u+x -print0 2>/dev/null)
}

install_target_packages
for arch in "${arches[@]}"; do cross_build "$arch"; done

ctest --test-dir build-cross/arm64 --output-on-failure --timeout 300 -j "$(nproc)" -L unit
# The arm64 plug-in and host tool on Debian's arm64 kernel with GPIO LEDs
# (tests/gpio, docs/kernel-test.md).
ctest --test-dir build-cross/arm64 --output-on-failure -L arm64

# The arm64 host tool and plug-in, emulated, on the host's simulated board
# (built by scripts/test.sh).
[ -x build/tools/ledsim/ledsim ] || { echo "build/tools/ledsim/ledsim is missing: run scripts/test.sh first"; exit 1; }
build/tools/ledsim/ledsim run boards/demo.ini -- \
    qemu-aarch64 -L / build-cross/arm64/tools/ledhost/ledhost set power green, panel | tee build-cross/arm64/panel
grep -Eq '^power +0/255 +255/255 +0/255 ' build-cross/arm64/panel
