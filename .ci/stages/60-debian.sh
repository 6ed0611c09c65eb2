#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the Debian source package, and the binary packages from it as a
# build daemon would, runs lintian --pedantic on all of them (any tag not
# overridden with a reason fails), runs the autopkgtests (debian/tests: the
# host tool on the simulated board, a client built with the -dev package,
# the manual pages) on them, checks that ledhost's package takes none of the
# simulator's libraries and that the guides come with the files they name,
# and checks the udev rule with udevadm and the postinst that creates group
# leds.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$PWD/build-deb
rm -rf "$work" && mkdir -p "$work/tree/led-lib" "$work/root"
# dpkg-source and dpkg-buildpackage write their results beside the tree.
tar --exclude-vcs --exclude='./build*' -cf - . | tar -xf - -C "$work/tree/led-lib"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends \
    autopkgtest dpkg-dev debhelper fakeroot lintian man-db udev umockdev >/dev/null
apt-get build-dep -y -qq -o DPkg::Lock::Timeout=300 "$work/tree/led-lib" >/dev/null

(cd "$work" && dpkg-source -b tree/led-lib && dpkg-source -x led-lib_*.dsc source) >"$work/source.log" 2>&1 || {
    cat "$work/source.log"; echo "dpkg-source failed"; exit 1; }
(cd "$work/source" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log"; echo "dpkg-buildpackage failed; the log is $work/build.log"; exit 1; }
# The tests that ran inside the package build.
grep -E '^[0-9]+% tests passed' "$work/build.log"
ls "$work"/*.dsc "$work"/*.deb
# --show-overrides would fail on the overridden tags too (lintian 2.116).
lintian --pedantic --display-info --tag-display-limit 0 \
    --fail-on error,warning,info,pedantic "$work"/*.dsc "$work"/*.changes

# The autopkgtests of debian/tests on the packages just built, installed on
# this machine (the null runner: CI's machine is a fresh one).
autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" \
    "$work"/*.deb "$work/source/" -- null >"$work/autopkgtest.log" 2>&1 || {
    tail -n 60 "$work/autopkgtest.log"; echo "autopkgtest failed; the log is $work/autopkgtest.log"; exit 1; }
grep -E '^[a-z-]+ +(PASS|FAIL|SKIP)' "$work/autopkgtest/summary"

# What a device installs for the host tool takes none of the simulator's
# libraries: no drawing, no terminal emulator, no FUSE.
for package in ledhost libled-lib1; do
    depends=$(dpkg-deb -f "$work"/${package}_*.deb Depends)
    if grep -Eq 'cairo|libx11|libxcb|fontconfig|vterm|fuse' <<<"$depends"; then
        echo "$package depends on a library of the simulator: $depends"
        exit 1
    fi
done
tests/packaging/check_guides_shipped.sh "$PWD" "$work"/*.deb

# The udev package's files as unpacked: the rule through udevadm, the
# postinst on a private /etc.
dpkg-deb -x "$work"/led-lib-udev_*.deb "$work/root"
root=$work/root
tests/packaging/check_udev_rule.sh "$root$(pkg-config --variable=udevdir udev)/rules.d/60-led-lib-udev.rules"
tests/packaging/check_udev_postinst.sh "$work"/led-lib-udev_*.deb
