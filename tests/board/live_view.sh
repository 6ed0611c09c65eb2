#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# "ledsim run --view" in a real terminal: live_view.sh LEDSIM BOARD (the
# demonstration board). Runs it in tmux panes and reads each screen back
# with its colours: the lamps of known LEDs before and after the command
# changes them, the board laid out again for a narrower terminal, and the
# terminal given back when the command ends, on Ctrl-C and on SIGTERM; then
# the plain lines without a terminal and with NO_COLOR, a line for each of
# five short flashes, and a short flash drawn on a terminal. Exits 77 (skipped)
# without tmux, FUSE or user namespaces.
set -euo pipefail
ledsim=$1 board=$2

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi
# shellcheck source=skip_without_board.sh
. "$(dirname "$0")/skip_without_board.sh"

work=$(mktemp -d)
socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rows=30
# Runs a shell command line in a new pane of 100 x $rows; the pane stays
# after it so that the screen can be read.
start_pane() {
    local name=$1 line=$2
    tmux -S "$socket" -f /dev/null new-session -d -s "$name" -x 100 -y "$rows" \
        "$line; sleep 600"
}
screen() {
    tmux -S "$socket" capture-pane -e -p -t "$1"
}
# Waits until the pane's screen, with its colour escapes, matches the
# extended regular expression.
wait_for() {
    local name=$1 pattern=$2
    for _ in $(seq 400); do
        screen "$name" | grep -Eq -- "$pattern" && return 0
        sleep 0.05
    done
    fail "$name: the screen never showed /$pattern/:"
    screen "$name" | cat -v
    return 1
}
lamp() { # NAME R G B: the lamp of NAME in 24-bit colour
    printf '\033\\[38;2;%s;%s;%sm(\033\\[[0-9;]*m)*██.{0,12} %s ' "$2" "$3" "$4" "$1"
}
# The whole screen scrolls again, the cursor shows, no other screen.
expect_restored() {
    local name=$1 state
    state=$(tmux -S "$socket" display -p -t "$name" \
        '#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag} #{alternate_on}')
    [ "$state" = "0 $((rows - 1)) 1 0" ] ||
        fail "$name: terminal not restored (scroll region, cursor, alternate screen: $state)"
}

leds=/sys/class/leds
run="'$ledsim' run --view '$board' --"

# A change seen: the command waits at a FIFO until the first screen is read.
mkfifo "$work/go" "$work/end"
start_pane change "$run sh -c 'echo ready; read x < $work/go;
    echo 255 > $leds/power:red/brightness; echo 0 > $leds/power:green/brightness;
    echo timer > $leds/status:blue/trigger; echo 200 > $leds/status:blue/brightness;
    echo changed; read x < $work/end'; echo exit \$?"
if wait_for change '^ready'; then
    screen change | grep -Eq "$(lamp power 0 255 0)" || fail "power is not green at start"
    screen change | grep -Eq "$(lamp status 0 0 0)" || fail "status is not dark at start"
    echo >"$work/go"
    wait_for change "$(lamp power 255 0 0)" || true
    wait_for change "$(lamp status 0 0 200).*timer" || true
    screen change | grep -q '^changed' || fail "the command's output is not below the board"
    echo >"$work/end"
    wait_for change '^exit 0' && expect_restored change
fi

# A narrower terminal: the board is laid out again, one lamp a row, and the
# command's output goes on below it.
mkfifo "$work/resized" "$work/done"
start_pane resize "$run sh -c 'echo one; read x < $work/resized; echo two;
    read x < $work/done'; echo exit \$?"
if wait_for resize '^one'; then
    tmux -S "$socket" resize-window -t resize -x 50
    # The board is laid out again on its next frame, which clears the
    # command's area: only then may the command write on.
    for _ in $(seq 400); do
        [ "$(screen resize | grep -c '██')" -eq 15 ] && break
        sleep 0.05
    done
    echo >"$work/resized"
    if wait_for resize '^two'; then
        [ "$(screen resize | grep -c '██')" -eq 15 ] || fail "resize: not one lamp a row"
        [ "$(screen resize | grep -A1 '^─' | tail -n 1)" = two ] ||
            fail "resize: the command's output is not right below the board"
    fi
    echo >"$work/done"
    wait_for resize '^exit 0' && expect_restored resize
fi

# Ctrl-C reaches the command; the view ends with it.
start_pane interrupt "$run sh -c 'echo ready; sleep 600'; echo exit \$?"
if wait_for interrupt '^ready'; then
    tmux -S "$socket" send-keys -t interrupt C-c
    wait_for interrupt 'exit 130$' && expect_restored interrupt
fi

# SIGTERM to ledsim goes to the command; the view ends with it.
start_pane terminate "$run sh -c 'echo ready; sleep 600' & echo \$! > $work/pid; wait \$!;
    echo exit \$?"
if wait_for terminate '^ready'; then
    kill -TERM "$(cat "$work/pid")"
    wait_for terminate '^exit 143' && expect_restored terminate
fi

# NO_COLOR on a terminal, and no terminal: a line a lamp, then a line for
# each change.
start_pane no_color "NO_COLOR=1 $run sh -c 'echo 255 > $leds/power:red/brightness'"
wait_for no_color '^#ffff00 power +255 255 +0$' || true
screen no_color | grep -q $'\033\\[38;2' && fail "NO_COLOR: the view still colours"
plain=$("$ledsim" run --view "$board" -- sh -c "echo 1 > $leds/mute:red/brightness" | cat)
expected_start='#00ff00 power             0 255   0'
expected_change='#ff0000 mute              1'
[ "$(printf '%s\n' "$plain" | sed -n 2p)" = "$expected_start" ] ||
    fail "without a terminal, line 2 is not \"$expected_start\": $plain"
[ "$(printf '%s\n' "$plain" | tail -n 1)" = "$expected_change" ] ||
    fail "without a terminal, the last line is not \"$expected_change\": $plain"
[ "$(printf '%s\n' "$plain" | wc -l)" -eq 16 ] ||
    fail "without a terminal, not 15 lamps and one change: $plain"

# Flashes far shorter than a frame: each is a line of its own.
plain=$("$ledsim" run --view "$board" -- sh -c "echo network_green > $leds/network:green/trigger
    for i in 1 2 3 4 5; do '$ledsim' activity network_green 5; sleep 0.05; done" | cat)
flashes=$(printf '%s\n' "$plain" | grep -c '^#00ff00 network  *0 255   0 network_green$' || true)
[ "$flashes" -eq 5 ] || fail "five 5 ms flashes gave $flashes lit lines in the plain view: $plain"
# On a terminal (script(1) keeps what was drawn): a flash shorter than a
# frame is drawn, for a frame.
if command -v script >/dev/null; then
    TERM=xterm script -q -c "'$ledsim' run --view '$board' -- sh -c 'echo network_green > \
        $leds/network:green/trigger; sleep 0.1; \"$ledsim\" activity network_green 5; sleep 0.2'" \
        "$work/typescript" >/dev/null
    grep -aEq "$(lamp network 0 255 0)" "$work/typescript" ||
        fail "a 5 ms flash was never drawn on the terminal"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: the view in tmux, restored three ways, its plain lines and its short flashes"
