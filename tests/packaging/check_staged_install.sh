#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the project as a distribution recipe would (prefix /usr, libdir
# lib, installed with DESTDIR), then checks the staged files: what a
# dependent recipe sees through pkg-config must work from the staging
# tree, and nothing installed may point into the build.
set -euo pipefail
source_dir=$1
work=$2
cc=$3
build=$work/build
stage=$work/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLED_WERROR=ON \
    -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
cmake --build "$build" >/dev/null
DESTDIR=$stage cmake --install "$build" >/dev/null

for f in usr/lib/libled_lib.so.1.0.1 usr/lib/libled_lib.so.1 usr/lib/libled_lib.so \
    usr/include/led_plugin.h usr/lib/pkgconfig/led_lib.pc usr/lib/cmake/led_lib/led_lib-config.cmake \
    usr/lib/cmake/led_lib/led_lib-config-version.cmake \
    usr/share/man/man3/led_plugin.3 usr/share/man/man3/plugin_init.3 usr/share/man/man1/ledhost.1 \
    usr/share/man/man1/ledsim.1 usr/share/man/man5/ledsim-board.5 usr/share/man/man5/ledsim-recording.5 \
    usr/share/man/man5/ledsim-trace.5 usr/bin/ledsim usr/libexec/ledsim/ledsim-plot \
    usr/share/bash-completion/completions/ledsim usr/share/bash-completion/completions/ledhost; do
    [ -e "$stage/$f" ] || fail "not installed: /$f"
done
# "ledsim run" loads no drawing library: the plot is a program of its own.
! readelf -d "$stage/usr/bin/ledsim" | grep -q 'NEEDED.*libcairo' ||
    fail "ledsim itself needs cairo: $(readelf -d "$stage/usr/bin/ledsim" | grep NEEDED)"
readelf -d "$stage/usr/lib/libled_lib.so.1.0.1" | grep -q 'SONAME.*\[libled_lib\.so\.1\]' ||
    fail "SONAME of the library is not libled_lib.so.1"

# Installed programs and libraries find their libraries the system's way.
while IFS= read -r -d '' file; do
    if readelf -h "$file" >/dev/null 2>&1 && readelf -d "$file" 2>/dev/null | grep -Eq 'RPATH|RUNPATH'; then
        fail "${file#"$stage"} has an rpath: $(readelf -d "$file" | grep -E 'RPATH|RUNPATH')"
    fi
done < <(find "$stage" -type f -print0)

if grep -rlF -e "$source_dir" -e "$build" "$stage"; then
    fail "the files above name the source or build directory"
fi

# A dependent recipe's view: pkg-config on the staging tree, then a C client
# compiled and linked against the staged header and library.
grep -qx 'prefix=/usr' "$stage/usr/lib/pkgconfig/led_lib.pc" ||
    fail "led_lib.pc does not have prefix=/usr: $(grep '^prefix=' "$stage/usr/lib/pkgconfig/led_lib.pc")"
export PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$stage/usr/lib/pkgconfig
client=$work/client.c
cat >"$client" <<'CLIENT'
#include <led_plugin.h>
int main(void) { return plugin_get_global_brightness() == 255 ? 0 : 1; }
CLIENT
# shellcheck disable=SC2046 # pkg-config prints separate words
if "$cc" -Werror -o "$work/client" "$client" $(pkg-config --cflags --libs led_lib); then
    LD_LIBRARY_PATH=$stage/usr/lib "$work/client" || fail "the client linked to the staged library failed"
else
    fail "a C client does not build against the staged header and library"
fi

[ "$failures" -eq 0 ] && echo "staged install: all checks passed"
exit $((failures > 0))
