#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Checks a udev rule with udevadm: it must parse without complaint and, for
# an LED class device that appears, run the commands that hand its
# brightness and trigger to group "leds". The device is a umockdev one, and
# /etc/udev/rules.d and /run are private to a mount namespace, so
# the machine's udev is not touched.
set -euo pipefail
rule=$(realpath "$1")

if [ "${2:-}" != --inside ]; then
    exec unshare -Urm "$0" "$rule" --inside
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/led.umockdev" <<'DEVICE'
P: /devices/platform/leds/leds/demo:red
E: SUBSYSTEM=leds
A: brightness=0
A: max_brightness=255
A: trigger=[none] timer
DEVICE
mount -t tmpfs tmpfs /etc/udev/rules.d
mount -t tmpfs tmpfs /run
cp "$rule" /etc/udev/rules.d/
installed=/etc/udev/rules.d/$(basename "$rule")
umockdev-run -d "$work/led.umockdev" -- \
    udevadm test --action=add /sys/class/leds/demo:red >"$work/out" 2>&1 || true

failures=0
if grep "^$installed:" "$work/out"; then
    echo "FAIL: udevadm rejects parts of $(basename "$rule")"
    failures=1
fi
attributes="/sys/devices/platform/leds/leds/demo:red/brightness /sys/devices/platform/leds/leds/demo:red/trigger"
for expected in "run: '/bin/chgrp leds $attributes'" "run: '/bin/chmod g+w $attributes'"; do
    if ! grep -qxF "$expected" "$work/out"; then
        echo "FAIL: missing $expected"
        failures=1
    fi
done
if [ "$failures" -ne 0 ]; then
    grep -E "^run:|$(basename "$rule")" "$work/out" || true
    exit 1
fi
echo "udev rule $(basename "$rule"): parses and grants group leds write access"
