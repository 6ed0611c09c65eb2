#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# In the guest: gives the LEDs made for it a state of their own (one lit,
# one under a trigger, those of the table under a trigger with settings),
# captures the kernel's LED class with ledsim, samples the table's LEDs
# and frames the board description, the table's LEDs as a board and their
# recording for the host, which serves the captured board and samples it
# again: the two recordings must match.
set -eu
L=/sys/class/leds
echo 20 >$L/captured:green/brightness
echo 20 >$L/captured:red/brightness
echo default-on >$L/captured:red/trigger
# LED, trigger, settings written to its files in order (FILE=VALUE, a
# comma for each blank of the value).
while read -r led trigger settings; do
    echo "$trigger" >"$L/$led/trigger"
    echo "[$led]" >>/tmp/kept.ini
    for setting in $settings; do
        echo "${setting#*=}" | tr , ' ' >"$L/$led/${setting%%=*}"
    done
done <<'TABLE'
kept_timer:red   timer    delay_on=100 delay_off=900
kept_pattern:red pattern  pattern=255,300,255,0,0,700,0,0 repeat=-1
kept_oneshot:red oneshot  delay_on=300 delay_off=200 invert=1
TABLE
/guest/ledsim capture -o /tmp/captured.ini
/guest/ledsim sample --board /tmp/kept.ini --rate 50 --for 4 --record /tmp/kept.rec
for framed in "captured board:/tmp/captured.ini" "kept leds:/tmp/kept.ini" \
    "kept recording:/tmp/kept.rec"; do
    echo "--- ${framed%%:*} begin"
    cat "${framed#*:}"
    echo "--- ${framed%%:*} end"
done
