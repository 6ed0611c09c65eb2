#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs the udev package's postinst as dpkg would on install and again on
# upgrade, against a private copy of /etc, an empty /run and the package's
# own sysusers.d in a mount namespace: both runs must succeed and leave a
# system group "leds". Needs root, as dpkg does, to copy /etc with its
# owners.
set -euo pipefail
deb=$(realpath "$1")

if [ "${2:-}" != --inside ]; then
    exec unshare -m "$0" "$deb" --inside
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -e "$deb" "$work/control"
dpkg-deb -x "$deb" "$work/data"
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
mount -t tmpfs tmpfs /run
mkdir -p /usr/lib/sysusers.d
mount --bind "$work/data/usr/lib/sysusers.d" /usr/lib/sysusers.d
if getent group leds >/dev/null; then
    groupdel leds
fi

for run in install upgrade; do
    sh "$work/control/postinst" configure || { echo "FAIL: postinst configure ($run)"; exit 1; }
done
gid=$(getent group leds | cut -d: -f3) || { echo "FAIL: no group leds after postinst"; exit 1; }
# Debian's system groups are numbered below 1000.
if [ "$gid" -ge 1000 ]; then
    echo "FAIL: group leds has gid $gid, not a system group"
    exit 1
fi
echo "postinst: creates system group leds (gid $gid), and runs again cleanly"
