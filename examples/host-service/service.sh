#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A small host LED service: reads events, one a line, and shows them on the
# device's LEDs through ledhost. "recording" blinks red, a low battery
# pulses red, a fault overrides both with steady red until it is cleared.
#
#   service.sh < events
#
# LEDHOST names the host tool (default: ledhost on PATH); WAIT is how to
# wait MS milliseconds ("ledsim advance" on a virtual clock). Without it,
# the service keeps its events' times from its start: a wait sleeps until
# the next event is due, so that the time each ledhost call takes (much,
# on a busy machine) is not carried on to every later event.
set -eu
ledhost=${LEDHOST:-ledhost}
uptime_ms() { awk '{ printf "%d", $1 * 1000 }' /proc/uptime; }
started_ms=$(uptime_ms) due_ms=0
wait_ms() {
    if [ -n "${WAIT:-}" ]; then
        $WAIT "$1"
        return
    fi
    due_ms=$((due_ms + $1))
    left_ms=$((started_ms + due_ms - $(uptime_ms)))
    [ "$left_ms" -le 0 ] || sleep "$(awk -v ms="$left_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
}
# Each call of ledhost starts the plug-in afresh, which cannot know that an
# LED is still under a kernel trigger: "off" first takes it back (brightness
# 0 drops the trigger).
leds() { "$ledhost" -q "$@" >/dev/null; }

recording=off battery=ok fault=no

# What the recording and the battery LEDs are to show, as ledhost commands:
# an event that changes several LEDs changes them in one call.
recording_commands() {
    if [ "$recording" = on ]; then
        echo "set recording_top off, trigger recording_top timer red"
    else
        echo "set recording_top off"
    fi
}

battery_commands() {
    if [ "$battery" = low ]; then
        echo "set battery off, trigger battery heartbeat red"
    else
        echo "set battery off, set battery green"
    fi
}

while read -r event argument; do
    case $event in
    '' | '#'*) ;;
    boot) leds set power green, set status green, set battery green ;;
    recording)
        recording=$argument
        # shellcheck disable=SC2046 # the commands' words, each an argument
        [ "$fault" = yes ] || leds $(recording_commands)
        ;;
    battery)
        battery=$argument
        # shellcheck disable=SC2046
        [ "$fault" = yes ] || leds $(battery_commands)
        ;;
    fault)
        fault=yes
        leds set status red, set recording_top off, set recording_top red, \
            set battery off, set battery red
        ;;
    clear)
        fault=no
        # shellcheck disable=SC2046
        leds set status green, $(recording_commands), $(battery_commands)
        ;;
    wait) wait_ms "$argument" ;;
    *)
        echo "service.sh: unknown event $event" >&2
        exit 2
        ;;
    esac
done
