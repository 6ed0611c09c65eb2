#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs observe.sh on ledsim and on the real kernel's LEDs (made through
# uleds in a qemu guest, from the same board.ini) and fails unless both
# print the same observations, at least MIN_OBSERVATIONS of them. In the
# same boot the guest captures its LEDs with "ledsim capture": observe.sh
# must print the same on the captured board served by ledsim, and the LEDs
# it started under triggers with settings, sampled on both, must show the
# same. Then it runs
# the example host service on the demonstration board's LEDs under "ledsim
# sample": its recording must match the golden one made on the simulator
# within SAMPLED_TOLERANCE_MS, and differ from that of a changed service.
# Exit 77 (skip) when this machine can serve no simulated board or has no
# qemu. Usage:
#   run_differential.sh LEDSIM GUEST_ENTRY FILE_OBSERVER WORK_DIR KERNEL_TEST_DIR LEDHOST PLUGIN
# The kernel comes from the kernel test's cache (KERNEL_TEST_DIR/kernels)
# unless LED_KERNEL_CACHE says otherwise.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
ledsim=$1 guest=$2 observer=$3 work=$4 ledhost=$6 plugin=$7
export LED_KERNEL_CACHE=${LED_KERNEL_CACHE:-$5/kernels}
# The kernel triggers of board.ini, in the order the kernel lists them.
export LED_GUEST_MODULES="ledtrig-timer ledtrig-heartbeat ledtrig-oneshot ledtrig-default-on \
ledtrig-pattern ledtrig-transient"
readonly MIN_OBSERVATIONS=40
# The guest's clock counts the instructions it runs (1 ns each), not the
# host's time: a loaded host then slows the whole guest down alike instead
# of stretching every ledhost call and sample against the guest's timers.
export LED_QEMU_ICOUNT=${LED_QEMU_ICOUNT-0}
# The host service's own latency under emulation (every ledhost call starts
# a process on an emulated CPU, and each event waits after the last one)
# far exceeds the 20 ms between samples at 50 Hz; a 70 ms heartbeat flash
# sampled at 50 Hz measures up to 20 ms off, and the guest's load shortens
# the heartbeat's period: docs/recordings.md.
readonly SAMPLED_TOLERANCE_MS=1000 SAMPLED_PERIOD_PERCENT=30
example=$(realpath "$here/../../examples/host-service")
demo=$(realpath "$here/../../boards/demo.ini")
demo_face=$(realpath "$here/../../boards/demo-face.svg")

command -v qemu-system-x86_64 >/dev/null ||
    { echo "SKIP: qemu-system-x86_64 not installed (package qemu-system-x86)"; exit 77; }
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 ||
    { echo "no static busybox (package busybox-static)"; exit 1; }
mkdir -p "$work"
applets=$(mktemp -d)
trap 'rm -rf "$applets"' EXIT
# The same shell and tools as in the guest, so that both sides word their
# errors alike.
"$busybox" --install -s "$applets"

observe_on_ledsim() { # BOARD OUTPUT
    local status=0
    "$here/../board/on_board.sh" "$ledsim" "$1" "$2.trace" --real-clock \
        env PATH="$applets" "$busybox" sh "$here/observe.sh" "$observer" "$ledsim unplug" >"$2" ||
        status=$?
    if [ "$status" -ne 0 ]; then
        cat "$2"
        exit "$status"
    fi
}
observe_on_ledsim "$here/board.ini" "$work/ledsim.out"

status=0
"$here/../kernel/run_in_qemu.sh" "$work/qemu" "$guest=/guest/entry" \
    "$here/board.ini=/guest/board.ini" "$here/observe.sh=/guest/observe.sh" \
    "$here/capture.sh=/guest/capture.sh" "$here/unplug.sh=/guest/unplug.sh" "$ledsim=/guest/ledsim" \
    "$here/sample.sh=/guest/sample.sh" "$demo=/guest/demo.ini" "$demo_face=/guest/demo-face.svg" \
    "$ledhost=/guest/ledhost" \
    "$plugin=/guest/libled_lib.so.1" "$example/service.sh=/guest/service.sh" \
    "$example/events=/guest/events" "$observer=/guest/file_observer" >"$work/qemu.log" ||
    status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/qemu.log"
    exit "$status"
fi
# The lines between "--- NAME begin" and "--- NAME end" on the console.
framed() {
    sed -n "/^--- $1 begin\r\?\$/,/^--- $1 end\r\?\$/p" "$work/qemu/console.log" | tr -d '\r' |
        sed '1d;$d'
}
framed observations | grep -E '^[0-9]{2,} ' >"$work/kernel.out" || true

observations=$(wc -l <"$work/kernel.out")
if ! diff -u --label kernel --label ledsim "$work/kernel.out" "$work/ledsim.out"; then
    echo "FAIL: ledsim and the kernel differ (- kernel, + ledsim)"
    exit 1
fi
echo "$observations observations, the same on the kernel and on ledsim"
[ "$observations" -ge "$MIN_OBSERVATIONS" ] ||
    { echo "FAIL: fewer than $MIN_OBSERVATIONS observations"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The captured board: what the kernel showed, served again.
framed "captured board" >"$work/captured.ini"
expected_start=$(printf '%s\n' '[captured:green]' max_brightness=50 brightness=20 '' \
    '[captured:red]' max_brightness=50 brightness=50 trigger=default-on)
grep -A 8 -x '\[captured:green\]' "$work/captured.ini" | grep -v '^#' | head -n 8 |
    diff -u --label expected --label captured <(echo "$expected_start") - ||
    fail "the captured board does not start the LEDs as the kernel showed them"
observe_on_ledsim "$work/captured.ini" "$work/captured.out"
diff -u --label kernel --label "captured board" "$work/kernel.out" "$work/captured.out" ||
    fail "ledsim on the captured board and the kernel differ (- kernel, + captured board)"
# The LEDs the guest started under a trigger with settings (capture.sh's
# table), sampled on the kernel and on the captured board served by ledsim:
# each side's times and times on are off by up to a sample (20 ms at 50 Hz),
# so the two by up to two (40 % of the 100 ms flash): docs/recordings.md.
framed "kept leds" >"$work/kept.ini"
framed "kept recording" >"$work/kept-kernel.rec"
"$here/../board/on_board.sh" "$ledsim" "$work/captured.ini" "$work/kept.trace" --real-clock \
    "$ledsim" sample --board "$work/kept.ini" --rate 50 --for 4 --record "$work/kept-ledsim.rec" ||
    fail "the captured board cannot be sampled"
"$ledsim" diff --tolerance 100 --period-tolerance 40 "$work/kept-kernel.rec" "$work/kept-ledsim.rec" ||
    fail "the LEDs kept by the captured board do not show what the kernel showed"

# The example host service sampled on the kernel, held against its golden
# recording made on the simulator; and against the golden of a changed
# service (a battery that never goes low), which it must not match.
framed "device recording" >"$work/device.rec"
"$ledsim" diff --tolerance "$SAMPLED_TOLERANCE_MS" --period-tolerance "$SAMPLED_PERIOD_PERCENT" \
    "$example/golden.rec" "$work/device.rec" ||
    fail "the service sampled on the kernel does not show what its golden recording shows"
sed 's/^battery low$/battery ok/' "$example/events" >"$work/changed.events"
"$ledsim" run --virtual-clock --record "$work/changed.rec" "$demo" -- \
    env LEDHOST="$ledhost" WAIT="$ledsim advance" "$example/service.sh" <"$work/changed.events" \
    >/dev/null
status=0
report=$("$ledsim" diff --tolerance "$SAMPLED_TOLERANCE_MS" \
    --period-tolerance "$SAMPLED_PERIOD_PERCENT" "$work/changed.rec" "$work/device.rec") ||
    status=$?
[ "$status" -eq 1 ] || fail "the golden of a changed service: diff exits $status, not 1"
grep -q '^battery:' <<<"$report" || fail "the report does not name the battery: $report"
[ "$failures" -eq 0 ] && echo "the captured board and the sampled service agree with the kernel"
exit $((failures > 0))
