#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Checks the udev rule with udevadm test on umockdev LED class devices: it
# must parse without complaint, hand brightness and trigger of each channel
# of the plug-in's LEDs to group "leds" (brightness alone where an LED has
# no trigger file) and make it a systemd device unit, on "add" and again on
# "change" but not on "remove", and do nothing for any other LED.
# Every rules directory is private to a mount namespace and holds the rule
# under test alone: the machine's udev is not touched, and another
# package's rule for LEDs (brightnessctl's, say) does not count.
#   check_udev_rule.sh RULE
set -euo pipefail
rule=$(realpath "$1")

if [ "${2:-}" != --inside ]; then
    exec unshare -Urm "$0" "$rule" --inside
fi

# The plug-in's 21 LED names, written here again on purpose: an independent
# check of the names in the rule.
ours=(default status power network wireless audioconnector tally amplifier indication dummy battery
      wifi mute sd helmet charge recording_top recording_front operation sata status2)
# Other LEDs a machine has, and near misses of our names.
foreign=(platform::micmute input3::capslock mmc0:: status2:white power:amber xpower:red power:red:0
         tally power)
# LEDs of ours without trigger support.
no_trigger=(tally:red tally:green tally:blue mute:blue)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cases: an LED and an event, and what the rule must run for it.
declare -A expected=()
devices=()
for name in "${ours[@]}"; do
    for channel in red green blue; do
        led=$name:$channel
        files="/sys/devices/platform/leds/leds/$led/brightness"
        [[ " ${no_trigger[*]} " == *" $led "* ]] || files+=" /sys/devices/platform/leds/leds/$led/trigger"
        expected["$led add"]="run: '/bin/chgrp leds $files'
run: '/bin/chmod g+w $files'"
        devices+=("$led")
    done
done
for led in "${foreign[@]}"; do
    expected["$led add"]=""
    devices+=("$led")
done
# "udevadm trigger" sends change: the same again; a removed LED gets nothing.
expected["power:red change"]=${expected["power:red add"]}
expected["tally:red change"]=${expected["tally:red add"]}
expected["power:red remove"]=""

# One umockdev description with every device.
for led in "${devices[@]}"; do
    printf 'P: /devices/platform/leds/leds/%s\nE: SUBSYSTEM=leds\nA: brightness=0\nA: max_brightness=255\n' "$led"
    [[ " ${no_trigger[*]} " == *" $led "* ]] || printf 'A: trigger=[none] timer\n'
    printf '\n'
done >"$work/leds.umockdev"

for dir in /etc/udev/rules.d /run /lib/udev/rules.d /usr/lib/udev/rules.d /usr/local/lib/udev/rules.d; do
    if [ -d "$dir" ]; then mount -t tmpfs tmpfs "$dir"; fi
done
cp "$rule" /etc/udev/rules.d/
installed=/etc/udev/rules.d/$(basename "$rule")
mkdir "$work/out"
umockdev-run -d "$work/leds.umockdev" -- bash -c '
    for case in "${@:2}"; do
        udevadm test --action="${case#* }" "/sys/class/leds/${case% *}" >"$1/$case" 2>&1 || true
    done' _ "$work/out" "${!expected[@]}"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
if grep -h "^$installed:" "$work/out/"*; then
    fail "udevadm rejects parts of $(basename "$rule")"
fi
for case in "${!expected[@]}"; do
    led=${case% *}
    out=$work/out/$case
    grep -q "^DEVPATH=/devices/platform/leds/leds/$led\$" "$out" || { fail "$case: udevadm did not see the device"; continue; }
    run=$(grep '^run:' "$out" || true)
    [ "$run" = "${expected[$case]}" ] || fail "$case runs
${run:-nothing}
instead of
${expected[$case]:-nothing}"
    # Ours, and only ours, become device units a host service can wait for.
    alias=$(grep '^SYSTEMD_ALIAS=' "$out" || true)
    want=${expected[$case]:+SYSTEMD_ALIAS=/sys/subsystem/leds/devices/$led}
    [ "$alias" = "$want" ] || fail "$case has alias '${alias}' instead of '$want'"
done
[ "$failures" -eq 0 ] || exit 1
echo "udev rule $(basename "$rule"): parses; the ${#ours[@]} LEDs' channels get group leds," \
    "${#no_trigger[@]} without trigger their brightness alone, again on change, not on remove;" \
    "${#foreign[@]} foreign LEDs get nothing"
