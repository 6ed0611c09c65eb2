#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The example host service (examples/host-service) recorded on the
# demonstration board on a virtual clock must match its golden recording,
# recorded twice the same, and a changed event must make the diff fail,
# naming the LED; on the machine's clock, two runs match each other within
# the tolerance and the changed one fails: example_host_service.sh LEDSIM LEDHOST BOARD. Exits 77
# (skipped) where no board can be served.
set -euo pipefail
ledsim=$1 ledhost=$2 board=$3
example=$(realpath "$(dirname "$0")/../../examples/host-service")

# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

record() { # EVENTS RECORDING
    "$ledsim" run --virtual-clock --record "$2" "$board" -- \
        env LEDHOST="$ledhost" WAIT="$ledsim advance" "$example/service.sh" <"$1"
}

record "$example/events" "$work/first.rec"
record "$example/events" "$work/second.rec"
cmp -s "$work/first.rec" "$work/second.rec" || fail "two recordings on a virtual clock differ"
"$ledsim" diff "$example/golden.rec" "$work/first.rec" ||
    fail "the service no longer shows what its golden recording shows"

# The battery never goes low: the diff must fail and say so for the battery.
sed 's/^battery low$/battery ok/' "$example/events" >"$work/changed.events"
record "$work/changed.events" "$work/changed.rec"
status=0
report=$("$ledsim" diff "$example/golden.rec" "$work/changed.rec") || status=$?
[ "$status" -eq 1 ] || fail "a changed service: diff exits $status, not 1"
grep -q '^battery: expected heartbeat flashing #ff0000 (red) twice every 1260 ms: .* from 3.500 s to 6.500 s' <<<"$report" ||
    fail "the report does not name the battery's heartbeat span: $report"
grep -q '^recording_top:' <<<"$report" && fail "the report names an LED that did not change: $report"

# On the machine's clock: two runs match within the tolerance, the changed
# one does not. The waits are the events' own: a shorter heartbeat span
# than two of its periods is compared flash by flash, which a loaded
# machine's timing does not repeat. The three runs go side by side. The
# service keeps its events' times, so each event is late by its own
# ledhost call only, never by those before it; the tolerance is that of
# a loaded machine, where one call may take 100 ms and more (CI runs this
# beside a kernel in qemu).
real_tolerance=400
real_record() { # EVENTS RECORDING
    env -u WAIT "$ledsim" run --record "$2" "$board" -- \
        env LEDHOST="$ledhost" "$example/service.sh" <"$1"
}
real_record "$example/events" "$work/real-first.rec" &
first=$!
real_record "$example/events" "$work/real-second.rec" &
second=$!
real_record "$work/changed.events" "$work/real-changed.rec"
wait "$first" "$second"
"$ledsim" diff --tolerance "$real_tolerance" "$work/real-first.rec" "$work/real-second.rec" ||
    fail "two runs on the machine's clock differ"
status=0
report=$("$ledsim" diff --tolerance "$real_tolerance" "$work/real-first.rec" "$work/real-changed.rec") || status=$?
if [ "$status" -ne 1 ] || ! grep -q '^battery: expected heartbeat' <<<"$report"; then
    fail "a changed service on the machine's clock: diff exits $status: $report"
fi

[ "$failures" -eq 0 ] && echo "the example service matches its golden recording; a changed one does not"
exit $((failures > 0))
