#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# What "ledsim run --record" writes for what a command does: a table of
# cases, each a script run on a board of a single LED and a lamp of three
# channels, and the changes and end its recording must hold, line for line.
# recorder.sh LEDSIM. Exits 77 (skipped) where no board can be served.
set -euo pipefail
ledsim=$1

# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

# "other" first: a channel mistaken for another lamp's shows there.
printf '[board]\ntriggers=timer\n\n[other:red]\n[lamp:red]\n[lamp:green]\n[lamp:blue]\n' \
    >"$work/board.ini"
c=/sys/class/leds

# The changes and end of a recording: its lines that start with a time.
changes() {
    grep -E '^([0-9]|end )' "$1" | tr '\n' '|'
}

cases=(
    "blue alone, red and green unchanged"
    "ledsim advance 100; echo 255 > $c/lamp:red/brightness
     ledsim advance 100; echo 255 > $c/lamp:blue/brightness
     ledsim advance 100; echo 0 > $c/lamp:blue/brightness; ledsim advance 100"
    "100 lamp colour #ff0000|200 lamp colour #ff00ff|300 lamp colour #ff0000|end 400|"

    "a write in the millisecond of a kernel edge, or just before one, is no kernel change"
    "echo timer > $c/lamp:red/trigger; echo 100 > $c/lamp:red/delay_on
     echo 100 > $c/lamp:red/delay_off; ledsim advance 104
     echo 255 > $c/lamp:green/brightness; ledsim advance 99
     echo 0 > $c/lamp:green/brightness; ledsim advance 200"
    "0 lamp trigger timer|4 lamp colour #ff0000 kernel|104 lamp colour #00ff00|203 lamp colour #ff0000|304 lamp colour #000000 kernel|end 403|"
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    name=${cases[i]}
    PATH="$(dirname "$ledsim"):$PATH" "$ledsim" run --virtual-clock --record "$work/r.rec" \
        "$work/board.ini" -- sh -c "${cases[i + 1]}" || fail "$name: ledsim run failed"
    got=$(changes "$work/r.rec")
    [ "$got" = "${cases[i + 2]}" ] || fail "$name: recorded $got, expected ${cases[i + 2]}"
done

# On the machine's clock a write is stamped at its own time, whatever the
# timers did before it (here nothing).
"$ledsim" run --record "$work/r.rec" "$work/board.ini" -- \
    sh -c "sleep 0.3; echo 255 > $c/lamp:blue/brightness" || fail "ledsim run on the machine's clock failed"
got=$(changes "$work/r.rec")
[[ $got =~ ^([0-9]+)\ lamp\ colour\ \#0000ff\|end\ [0-9]+\|$ ]] && ((BASH_REMATCH[1] >= 300)) ||
    fail "a write after 0.3 s on the machine's clock recorded as $got"

[ "$failures" -eq 0 ] && echo "each recording holds the changes the commands made, at their times"
exit $((failures > 0))
