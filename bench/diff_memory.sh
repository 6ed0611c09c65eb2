#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The peak memory of `ledsim diff` on two recordings of 40,000, 400,000 and
# 4,000,000 changes: 200 LEDs, half blinking under timer (100/100 ms), half
# written a new colour every 300 ms, and the second recording each change
# 7 ms later than the first (so that every span is compared and matches).
# Memory bounded by the board stays flat; one that grows with the files
# grows tenfold a row.
#   bench/diff_memory.sh LEDSIM [WORK_DIR]
set -euo pipefail
ledsim=${1:?usage: diff_memory.sh LEDSIM [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
[ -x /usr/bin/time ] || { echo "diff_memory.sh: needs GNU time (Debian's time)" >&2; exit 2; }

# A recording of `changes` changes, each `late` ms later than the golden's.
recording() {
    local changes=$1 late=$2
    awk -v changes="$changes" -v late="$late" 'BEGIN {
        leds = 200
        print "ledsim-recording 1"; print "board bench.ini"
        for (l = 0; l < leds; l++) print "led l" l " red/255 green/255 blue/255"
        for (l = 0; l < leds / 2; l++) print late " l" l " trigger timer"
        split("#ff0000 #00ff00 #0000ff #ffffff", colours, " ")
        n = 0
        for (t = 0; n < changes; t += 100) {
            for (l = 0; l < leds / 2 && n < changes; l++) {
                print t + late " l" l " colour " ((t / 100) % 2 ? "#000000" : "#ff0000") " kernel"
                n++
            }
            for (l = leds / 2; t % 300 == 0 && l < leds && n < changes; l++) {
                print t + late + 1 " l" l " colour " colours[(t / 300) % 4 + 1]
                n++
            }
        }
        print "end " t + 1000
    }'
}

printf '| changes | file MB | peak memory MB | seconds | status |\n|---:|---:|---:|---:|---|\n'
for changes in 40000 400000 4000000; do
    recording "$changes" 0 >"$work/expected.rec"
    recording "$changes" 7 >"$work/actual.rec"
    status=0
    /usr/bin/time -f '%M %e' -o "$work/time" "$ledsim" diff "$work/expected.rec" "$work/actual.rec" \
        >"$work/report" || status=$?
    read -r kib seconds <"$work/time"
    size=$(stat -c %s "$work/expected.rec")
    printf '| %d | %d | %.1f | %s | %s |\n' "$changes" $((size / 1000000)) \
        "$(awk -v kib="$kib" 'BEGIN { print kib / 1024 }')" "$seconds" "$([ "$status" -eq 0 ] && echo match || echo "exit $status")"
done
rm -f "$work/expected.rec" "$work/actual.rec" "$work/time" "$work/report"
