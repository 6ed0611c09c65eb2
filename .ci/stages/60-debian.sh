#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the Debian packages, runs lintian on them, unpacks them into an
# empty tree and uses them from there: the host tool on the simulated
# board, a client built with the -dev package, the udev rule checked by
# udevadm, and the postinst that creates group leds.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$PWD/build-deb
rm -rf "$work" && mkdir -p "$work/led-lib" "$work/root"
# dpkg-buildpackage writes its results beside the source tree.
tar --exclude-vcs --exclude='./build*' -cf - . | tar -xf - -C "$work/led-lib"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends \
    dpkg-dev debhelper fakeroot lintian udev umockdev >/dev/null
apt-get build-dep -y -qq -o DPkg::Lock::Timeout=300 "$work/led-lib" >/dev/null

(cd "$work/led-lib" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log"; echo "dpkg-buildpackage failed; the log is $work/build.log"; exit 1; }
ls "$work"/*.deb
lintian --fail-on error --tag-display-limit 0 "$work"/*.changes

for deb in "$work"/*.deb; do
    case $deb in *-dbgsym_*) continue ;; esac
    dpkg-deb -x "$deb" "$work/root"
done
root=$work/root
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch

board=$root/usr/share/led-lib-tools/boards/demo.ini
export LD_LIBRARY_PATH=$libdir

# The installed host tool loads the installed plug-in and drives the
# installed simulated board.
"$root/usr/bin/ledsim" run "$board" -- "$root/usr/bin/ledhost" set power green, panel | tee "$work/panel"
grep -qxF 'plugin_set_action(2, 2) = 1' "$work/panel"
grep -Eq '^power +0/255 +255/255 +0/255 ' "$work/panel"

# The -dev package alone is enough to build a host against the plug-in.
cat >"$work/client.c" <<'CLIENT'
#include <led_plugin.h>
#include <string.h>
int main(void) {
    plugin_init();
    int shown = 0;
    for (int i = 0; leds[i].name; i++) {
        if (strcmp(leds[i].name, "power") == 0) shown = plugin_set_action(leds[i].id, 2);
    }
    plugin_exit();
    return shown == 1 ? 0 : 1;
}
CLIENT
# shellcheck disable=SC2046 # pkg-config prints separate words
cc -Werror -o "$work/client" "$work/client.c" \
    $(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs led_lib)
"$root/usr/bin/ledsim" run "$board" -- "$work/client"
echo "installed: ledhost and a client built with libled-lib-dev drive libled-lib1 on ledsim"

tests/packaging/check_udev_rule.sh "$root/lib/udev/rules.d/60-leds.rules"
tests/packaging/check_tools_postinst.sh "$work"/led-lib-tools_*.deb
