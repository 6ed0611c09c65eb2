#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the Debian source package, and the binary packages from it as a
# build daemon would, runs lintian --pedantic on all of them (any tag not
# overridden with a reason fails), unpacks the binary packages into an
# empty tree and uses them from there: the host tool on the simulated
# board, a client built with the -dev package, the manual pages, the udev
# rule checked by udevadm, and the postinst that creates group leds.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$PWD/build-deb
rm -rf "$work" && mkdir -p "$work/tree/led-lib" "$work/root"
# dpkg-source and dpkg-buildpackage write their results beside the tree.
tar --exclude-vcs --exclude='./build*' -cf - . | tar -xf - -C "$work/tree/led-lib"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends \
    dpkg-dev debhelper fakeroot lintian man-db udev umockdev >/dev/null
apt-get build-dep -y -qq -o DPkg::Lock::Timeout=300 "$work/tree/led-lib" >/dev/null

(cd "$work" && dpkg-source -b tree/led-lib && dpkg-source -x led-lib_*.dsc source) >"$work/source.log" 2>&1 || {
    cat "$work/source.log"; echo "dpkg-source failed"; exit 1; }
(cd "$work/source" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log"; echo "dpkg-buildpackage failed; the log is $work/build.log"; exit 1; }
# The tests that ran inside the package build.
grep -E '^[0-9]+% tests passed' "$work/build.log"
ls "$work"/*.dsc "$work"/*.deb
lintian --pedantic --display-info --show-overrides --tag-display-limit 0 \
    --fail-on error,warning,info,pedantic "$work"/*.dsc "$work"/*.changes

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

# Each manual page renders without a warning from man.
for page in "$root"/usr/share/man/man1/ledhost.1.gz "$root"/usr/share/man/man1/ledsim.1.gz \
    "$root"/usr/share/man/man3/led_plugin.3.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
[ "$(readlink -f "$root/usr/share/man/man3/plugin_init.3.gz")" = "$root/usr/share/man/man3/led_plugin.3.gz" ] || {
    echo "plugin_init(3) does not lead to led_plugin(3)"; exit 1; }
echo "installed: manual pages ledhost(1), ledsim(1), led_plugin(3) and a link for each function"

tests/packaging/check_udev_rule.sh "$root$(pkg-config --variable=udevdir udev)/rules.d/60-led-lib-udev.rules"
grep -qx "g leds -" "$root/usr/lib/sysusers.d/led-lib-udev.conf"
tests/packaging/check_udev_postinst.sh "$work"/led-lib-udev_*.deb
