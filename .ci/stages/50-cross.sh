#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Cross builds for arm64 and armhf with Debian's cross toolchains: each
# library must be of its architecture, export exactly its symbols and match
# the ABI baseline of its architecture in abi/; the arm64 unit tests and the
# host tool run under qemu-user, the host tool on the simulated board, and
# the arm64 and armhf host tools with their plug-ins on GPIO LEDs of
# Debian's kernels for them in qemu. The first armhf build has GLib alone
# for the target (the test support's pwrite64 interposer and the simulated
# board's libfuse3 both assume a 64-bit off_t), and is configured without
# options that switch parts off: the tools and the tests must leave
# themselves out, the library still build. The second adds ledhost and the
# GPIO LED test, which need json-glib for the target and nothing more.
set -euo pipefail
cd "$(dirname "$0")/../.."

arches=(arm64 armhf)
declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A machine=([arm64]=AArch64 [armhf]=ARM)
# CMAKE_SYSTEM_PROCESSOR of the toolchain files: the baselines' names.
declare -A processor=([arm64]=aarch64 [armhf]=armv7l)

install_target_packages() {
    local packages=(qemu-user abigail-tools libgtest-dev:arm64 libumockdev0:arm64 libstdc++6:arm64
                      libfuse3-dev:arm64 libjson-glib-dev:arm64 libcairo2-dev:arm64 libvterm-dev:arm64
                      libseccomp-dev:arm64 libstdc++6:armhf)
    for arch in "${arches[@]}"; do
        dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
        packages+=("crossbuild-essential-$arch" "libglib2.0-dev:$arch")
    done
    # The machines of the GPIO LED tests and their device trees.
    packages+=(qemu-system-arm device-tree-compiler)
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${packages[@]}" >/dev/null
}

# Unpacks target packages into ROOT, never installing them, with their .pc
# files in ROOT/pkgconfig pointing there: umockdev's -dev package and its
# preload cannot be co-installed with the host's (Multi-Arch: no), and
# json-glib installed for armhf would give the GLib-only build its tools.
unpack_target_packages() { # ARCH ROOT PACKAGE...
    local arch=$1 root=$2
    shift 2
    rm -rf "$root" && mkdir -p "$root/debs" "$root/pkgconfig"
    (cd "$root/debs" && apt-get download -qq "${@/%/:$arch}")
    for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
    for pc in "$root/usr/lib/${triplet[$arch]}/pkgconfig"/*.pc; do
        sed "s|^prefix=.*|prefix=$root/usr|" "$pc" >"$root/pkgconfig/$(basename "$pc")"
    done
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

cross_build() { # ARCH BUILD_DIR [CMAKE_OPTION...]
    local arch=$1 build=$2
    shift 2
    cmake -S . -B "$build" -G Ninja -DLED_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/${triplet[$arch]}.cmake" "$@"
    cmake --build "$build" -j "$(nproc)"
    check_library "$arch" "$build/src/libled_lib.so"
    while IFS= read -r -d '' program; do
        readelf -h "$program" | grep -q "Machine: *${machine[$arch]}\$" || {
            echo "$program: not built for ${machine[$arch]}"; exit 1; }
        echo "$program: ${machine[$arch]}"
    done < <(find "$build/tools" -type f -perm -u+x -print0 2>/dev/null)
}

install_target_packages
unpack_target_packages arm64 "$PWD/build-cross/arm64/umockdev" umockdev libumockdev-dev libumockdev0
# The unit tests and the GPIO LED test: the other suites need namespaces,
# FUSE or a kernel of the host's.
cross_build arm64 build-cross/arm64 -DLED_EXTRA_PKG_CONFIG_PATH="$PWD/build-cross/arm64/umockdev/pkgconfig" \
    -DLED_TEST_SUITES=gpio
cross_build armhf build-cross/armhf
unpack_target_packages armhf "$PWD/build-cross/armhf-gpio/json-glib" libjson-glib-dev libjson-glib-1.0-0
cross_build armhf build-cross/armhf-gpio \
    -DLED_EXTRA_PKG_CONFIG_PATH="$PWD/build-cross/armhf-gpio/json-glib/pkgconfig" -DLED_TEST_SUITES=gpio

ctest --test-dir build-cross/arm64 --output-on-failure --no-tests=error --timeout 300 -j "$(nproc)" -L unit
# The arm64 and armhf plug-ins and host tools on Debian's kernels for them
# with GPIO LEDs (tests/gpio, docs/kernel-test.md).
ctest --test-dir build-cross/arm64 --output-on-failure --no-tests=error -L arm64
ctest --test-dir build-cross/armhf-gpio --output-on-failure --no-tests=error -L armhf

# The arm64 host tool and plug-in, emulated, on the host's simulated board
# (built by scripts/test.sh).
[ -x build/tools/ledsim/ledsim ] || { echo "build/tools/ledsim/ledsim is missing: run scripts/test.sh first"; exit 1; }
build/tools/ledsim/ledsim run boards/demo.ini -- \
    qemu-aarch64 -L / build-cross/arm64/tools/ledhost/ledhost set power green, panel | tee build-cross/arm64/panel
grep -Eq '^power +0/255 +255/255 +0/255 ' build-cross/arm64/panel
