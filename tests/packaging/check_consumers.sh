#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Installs the plug-in as a user does, then builds and runs a host against
# the install twice: a CMake project through find_package(led_lib CONFIG),
# and a plain compiler call through pkg-config. The install is configured
# for one prefix and installed elsewhere, so that metadata naming the
# configured prefix, or a libdir put together wrongly, cannot pass.
set -euo pipefail
source_dir=$1
work=$2
consumer_dir=$3
cc=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# install_case NAME LIBDIR CONFIGURE_ARGS -- INSTALL_ARGS
#   LIBDIR: where the library lands; the consumers find it from there.
install_case() {
    local name=$1 libdir=$2 configure=() install=()
    shift 2
    while [ "$1" != -- ]; do configure+=("$1"); shift; done
    shift
    install=("$@")
    local build=$work/$name/build
    echo "=== $name: configure ${configure[*]}, install ${install[*]}"
    cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLED_WERROR=ON \
        -DBUILD_TESTING=OFF -DLED_BUILD_TOOLS=OFF "${configure[@]}" >/dev/null
    cmake --build "$build" -j 4 >/dev/null
    cmake --install "$build" "${install[@]}" >/dev/null

    local cmake_consumer=$work/$name/cmake-consumer
    if cmake -S "$consumer_dir" -B "$cmake_consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" \
            -Dled_lib_DIR="$libdir/cmake/led_lib" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null &&
        cmake --build "$cmake_consumer" >/dev/null; then
        "$cmake_consumer/consumer" || fail "$name: the CMake consumer does not run"
    else
        fail "$name: the CMake consumer does not build against the install"
    fi

    local pc_consumer=$work/$name/pkg-config-consumer output flags=()
    if ! output=$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs led_lib); then
        fail "$name: pkg-config does not find led_lib in $libdir/pkgconfig"
        return
    fi
    read -ra flags <<<"$output"
    if "$cc" -Werror -o "$pc_consumer" "$consumer_dir/consumer.c" "${flags[@]}"; then
        LD_LIBRARY_PATH=$libdir "$pc_consumer" || fail "$name: the pkg-config consumer does not run"
    else
        fail "$name: the pkg-config consumer does not build: led_lib.pc says"
        cat "$libdir/pkgconfig/led_lib.pc"
    fi
}

rm -rf "$work"
# The prefix given at install time wins over the configured one.
install_case prefix "$work/prefix/lib" \
    -DCMAKE_INSTALL_PREFIX="$work/configured" -DCMAKE_INSTALL_LIBDIR=lib -- --prefix "$work/prefix"
# An absolute libdir outside the prefix, as some distributions give it.
install_case absolute-libdir "$work/libraries/multiarch" \
    -DCMAKE_INSTALL_PREFIX="$work/abs" -DCMAKE_INSTALL_LIBDIR="$work/libraries/multiarch" --

[ "$failures" -eq 0 ] && echo "consumers: CMake and pkg-config hosts build and run against both installs"
exit $((failures > 0))
