#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A board answers whatever its triggers do: never_stuck.sh LEDSIM.
#  - a pattern of zero durations ("255 0 255 0", "0 0 0 0") runs on the
#    next tick, as the kernel's does: it shows 255, then 0, reads and
#    SIGTERM are answered, and on the virtual clock an advance ends;
#  - 2,000 LEDs blinking on 1 ms timers: reads and SIGTERM are answered;
#  - on the virtual clock, with 1,000 LEDs blinking: a short advance's
#    client waits for it to end and exits 0; reads and SIGTERM are answered
#    while an advance goes on that no machine could finish meanwhile.
# Each read must be answered within 2 s, SIGTERM within 5 s. Exits 77
# (skipped) without FUSE or user namespaces.
set -euo pipefail
ledsim=$1

# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

leds=/sys/class/leds
stopped() { ! kill -0 "$1" 2>/dev/null; }

board() { # LEDS: a board of LEDS LEDs led0:red ... offering timer and pattern
    printf '[board]\ntriggers=timer;pattern\n'
    for ((i = 0; i < $1; ++i)); do
        printf '[led%d:red]\n' "$i"
    done
}
# Shell lines for the command: blink the first N LEDs on 1 ms timers.
blink() {
    echo "for i in \$(seq 0 $(($1 - 1))); do
        echo timer > $leds/led\$i:red/trigger
        echo 1 > $leds/led\$i:red/delay_on; echo 1 > $leds/led\$i:red/delay_off
    done"
}
# A shell line that reads FILE as $shown, or says it was not answered.
read_file() {
    echo "shown=\$(timeout -s KILL 2 cat $1) || echo 'no answer from $1'"
}

# Runs ledsim OPTIONS... on BOARD with the command line LINE, which writes
# its findings to $work/said and then touches $work/ready; then stops
# ledsim with SIGTERM. Sets $said to what the command said.
try() { # NAME BOARD LINE OPTIONS...
    local name=$1 board=$2 line=$3
    shift 3
    rm -f "$work/ready" "$work/said"
    "$ledsim" run "$@" "$board" -- sh -c "$line
        touch $work/ready; sleep 600" >"$work/said" 2>&1 &
    local pid=$!
    wait_until 30 test -e "$work/ready" || fail "$name: the command never got to its end"
    kill -TERM "$pid"
    if ! wait_until 5 stopped "$pid"; then
        fail "$name: SIGTERM left ledsim running"
        kill -KILL "$pid"
    fi
    wait "$pid" || true
    said=$(cat "$work/said")
}

board 1 >"$work/one.ini"
try "zero-duration pattern" "$work/one.ini" "
    echo pattern > $leds/led0:red/trigger
    echo '255 0 255 0' > $leds/led0:red/pattern; sleep 0.1
    $(read_file $leds/led0:red/brightness); echo \"lit \$shown\"
    echo '0 0 0 0' > $leds/led0:red/pattern; sleep 0.1
    $(read_file $leds/led0:red/brightness); echo \"dark \$shown\""
[ "$said" = "$(printf 'lit 255\ndark 0')" ] ||
    fail "zero-duration pattern: not 255 then 0, answered: $said"

# On the virtual clock too: time moves on past the pattern's edges.
try "zero-duration pattern, virtual clock" "$work/one.ini" "
    echo pattern > $leds/led0:red/trigger
    echo '255 0 255 0' > $leds/led0:red/pattern
    timeout -s KILL 5 '$ledsim' advance 10 || echo 'advance 10 never ended'
    $(read_file $leds/led0:red/brightness); echo \"lit \$shown\"" --virtual-clock
[ "$said" = "lit 255" ] || fail "zero-duration pattern, virtual clock: $said"

board 2000 >"$work/many.ini"
try "2,000 LEDs on 1 ms timers" "$work/many.ini" "$(blink 2000)
    for i in 1 2 3 4 5; do
        $(read_file $leds/led1999:red/delay_on); echo \"delay \$shown\"; sleep 0.1
    done"
[ "$said" = "$(printf 'delay 1\n%.0s' 1 2 3 4 5 | head -c -1)" ] ||
    fail "2,000 LEDs on 1 ms timers: reads not answered: $said"

# Two million edges for the short advance, two thousand million for each
# second of the long one.
try "long advance" "$work/many.ini" "$(blink 1000)
    '$ledsim' advance 1000; echo \"short advance \$?\"
    '$ledsim' advance 1000000000 & advance=\$!
    sleep 0.3
    $(read_file $leds/led0:red/delay_on); echo \"during \$shown\"
    kill -0 \$advance && echo 'still advancing'" --virtual-clock
[ "$said" = "$(printf 'short advance 0\nduring 1\nstill advancing')" ] ||
    fail "long advance: failed, or not answered while it went on: $said"

[ "$failures" -eq 0 ] || exit 1
echo "ok: a zero-duration pattern, 2,000 LEDs on 1 ms timers and a long advance"
