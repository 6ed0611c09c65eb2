#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A small host LED service: reads events, one a line, and shows them on the
# device's LEDs through ledhost. "recording" blinks red, "battery low"
# pulses, a fault overrides both until it is cleared.
#
#   service.sh < events       (LEDHOST names the host tool, WAIT how to
#                              wait MS milliseconds: a sleep by default)
set -eu
ledhost=${LEDHOST:-ledhost}
wait_ms() { ${WAIT:-sleep_ms} "$1"; }
sleep_ms() { sleep "$(echo "$1" | awk '{ printf "%.3f", $1 / 1000 }')"; }

recording=off battery=ok fault=no

# What every LED shows follows from the state alone, so that clearing a
# fault gives back whatever it covered.
show() {
    if [ "$fault" = yes ]; then
        "$ledhost" -q set status red, set recording_top red, set battery red
        return
    fi
    if [ "$recording" = on ]; then
        "$ledhost" -q trigger recording_top timer red
    else
        "$ledhost" -q set recording_top off
    fi
    if [ "$battery" = low ]; then
        "$ledhost" -q trigger battery heartbeat red
    else
        "$ledhost" -q set battery green
    fi
    "$ledhost" -q set status green
}

while read -r event argument; do
    case $event in
    '' | '#'*) continue ;;
    boot) "$ledhost" -q set power green ;;
    recording) recording=$argument ;;
    battery) battery=$argument ;;
    fault) fault=yes ;;
    clear) fault=no ;;
    wait) wait_ms "$argument"; continue ;;
    *) echo "service.sh: unknown event $event" >&2; exit 2 ;;
    esac
    show
done
