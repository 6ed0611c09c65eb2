#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# LEDs named as the trace's kinds of line ("shows", "unplug") go through a
# run's trace and recording, plot and diff, and the trace can be read while
# the run goes on: trace_kinds.sh LEDSIM. Exits 77 (skipped) where no board
# can be served.
set -euo pipefail
ledsim=$1

# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

printf '[board]\ntriggers=timer\n\n[shows]\n\n[unplug:red]\nmax_brightness=1\n' >"$work/board.ini"
record() { # TRACE RECORDING
    PATH="$(dirname "$ledsim"):$PATH" "$ledsim" run --virtual-clock --trace "$1" --record "$2" \
        "$work/board.ini" -- sh -c '
        ledsim advance 10
        echo 255 > /sys/class/leds/shows/brightness
        ledsim advance 100
        echo timer > /sys/class/leds/unplug:red/trigger
        ledsim advance 2000
        ledsim unplug shows
        ledsim advance 100
        ledsim plug shows
        ledsim advance 100'
}
record "$work/first.trace" "$work/first.rec"
record "$work/second.trace" "$work/second.rec"

for line in "0.010000 shows shows 255/255 none by write" "2.110000 unplug shows" \
    "0.110000 shows unplug:red 0/1 timer by write" "2.210000 plug shows"; do
    grep -qxF "$line" "$work/first.trace" || fail "the trace lacks \"$line\""
done
for picture in png svg vcd; do
    "$ledsim" plot "$work/first.trace" -o "$work/trace.$picture" || fail "plot of the trace as $picture"
    "$ledsim" plot "$work/first.rec" -o "$work/recording.$picture" || fail "plot of the recording as $picture"
done
grep -qF " shows \$end" "$work/trace.vcd" || fail "the VCD has no signal for the LED shows"
"$ledsim" diff "$work/first.rec" "$work/second.rec" || fail "two recordings of one run differ"
sed 's/^10 shows colour #ffffff$/10 shows colour #808080/' "$work/first.rec" >"$work/changed.rec"
status=0
report=$("$ledsim" diff "$work/first.rec" "$work/changed.rec") || status=$?
[ "$status" -eq 1 ] || fail "a changed recording: diff exits $status, not 1"
grep -q '^shows: expected #ffffff (white) from 0.010 s' <<<"$report" || fail "the report: $report"

# On the machine's clock the command reads the trace while the run goes on:
# its write's line is there once the write returns, and the trigger's edges
# follow with no request of the command's to carry them out.
status=0
"$ledsim" run --trace "$work/live.trace" "$work/board.ini" -- sh -c '
    echo timer > /sys/class/leds/unplug:red/trigger
    grep -qF " write unplug:red/trigger " "$0" || exit 3
    for _ in $(seq 200); do
        [ "$(grep -c " unplug:red .* by kernel$" "$0")" -ge 2 ] && exit 0
        sleep 0.05
    done
    exit 4' "$work/live.trace" || status=$?
[ "$status" -ne 3 ] || fail "a write's line is not in the trace when the write returns"
[ "$status" -ne 4 ] || fail "the trigger's edges did not reach the trace while the run went on"
[ "$status" -eq 0 ] || [ "$status" -ge 3 ] || fail "the live trace's run exits $status"

[ "$failures" -eq 0 ] && echo "LEDs named shows and unplug go through trace, plot and diff"
exit $((failures > 0))
