#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# "ledsim run --view" in a real terminal: live_view.sh LEDSIM BOARD (the
# demonstration board). Runs it in tmux panes and reads each screen back
# with its colours: the lamps of known LEDs before and after the command
# changes them, in 24-bit colour only where COLORTERM says so; the board
# laid out again for a narrower terminal, and the command told its new size;
# the command's own screen kept whole below the board (an escape sequence
# split across writes, a saved cursor, the alternate screen, keys typed);
# the terminal given back when the command ends, on Ctrl-C and on SIGTERM;
# under NO_COLOR the same board without colour, dark lamps shaded; then the
# plain lines without a terminal, a line for
# each of five short flashes, and a short flash drawn on a terminal. Exits
# 77 (skipped) without tmux, FUSE or user namespaces.
set -euo pipefail
ledsim=$1 board=$2
# The panes get this environment: a developer's NO_COLOR or COLORTERM
# would change every screen read below; the cases that want them set them.
unset NO_COLOR COLORTERM

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi
# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

rows=30
# Runs a shell command line in a new pane of 100 x $rows; the pane stays
# after it so that the screen can be read. The terminal's settings are
# kept from before and after it, and no core is dumped.
start_pane() {
    local name=$1 line=$2
    tmux -S "$socket" -f /dev/null new-session -d -s "$name" -x 100 -y "$rows" \
        "ulimit -c 0; stty -g > $work/$name.before; $line; stty -g > $work/$name.after; sleep 600"
}
screen() {
    tmux -S "$socket" capture-pane -e -p -t "$1"
}
text() { # the screen without its colours
    tmux -S "$socket" capture-pane -p -t "$1"
}
# Waits until the pane's screen, with its colour escapes (or as `text`, the
# third argument), matches the extended regular expression.
wait_for() {
    local name=$1 pattern=$2 read=${3:-screen}
    for _ in $(seq 400); do
        "$read" "$name" | grep -Eq -- "$pattern" && return 0
        sleep 0.05
    done
    fail "$name: the screen never showed /$pattern/:"
    screen "$name" | cat -v
    return 1
}
lamp() { # NAME R G B: the lamp of NAME in 24-bit colour
    printf '\033\\[38;2;%s;%s;%sm(\033\\[[0-9;]*m)*██.{0,12} %s ' "$2" "$3" "$4" "$1"
}
# The whole screen scrolls again, the cursor shows, no other screen, and
# the terminal's settings (raw mode while the view ran) are as before.
expect_restored() {
    local name=$1 state
    state=$(tmux -S "$socket" display -p -t "$name" \
        '#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag} #{alternate_on}')
    [ "$state" = "0 $((rows - 1)) 1 0" ] ||
        fail "$name: terminal not restored (scroll region, cursor, alternate screen: $state)"
    wait_until 5 test -s "$work/$name.after" || true
    cmp -s "$work/$name.before" "$work/$name.after" ||
        fail "$name: the terminal's settings are not restored"
}

leds=/sys/class/leds
run_ledsim="'$ledsim' run --view '$board' --"
run="COLORTERM=truecolor $run_ledsim"

# A change seen: the command waits at a FIFO until the first screen is read.
mkfifo "$work/go" "$work/end"
start_pane change "$run sh -c 'echo ready; read x < $work/go;
    echo 255 > $leds/power:red/brightness; echo 0 > $leds/power:green/brightness;
    echo timer > $leds/status:blue/trigger; echo 200 > $leds/status:blue/brightness;
    echo changed; read x < $work/end'; echo exit \$?"
if wait_for change '^ready'; then
    screen change | grep -Eq "$(lamp power 0 255 0)" || fail "power is not green at start"
    # Dark: a shade in the terminal's own colours, which no background hides.
    screen change | grep -Eq '░░ status ' || fail "status is not drawn dark at start"
    echo >"$work/go"
    wait_for change "$(lamp power 255 0 0)" || true
    wait_for change "$(lamp status 0 0 200).*timer" || true
    screen change | grep -q '^changed' || fail "the command's output is not below the board"
    echo >"$work/end"
    wait_for change '^exit 0' && expect_restored change
fi

# A narrower terminal: the board is laid out again, one lamp a row, and the
# command's screen below it keeps what it showed. The command's terminal
# takes the rows left: 30 less the title, the 15 lamps and the rule.
mkfifo "$work/resized" "$work/done"
start_pane resize "$run sh -c 'echo one; read x < $work/resized; stty size;
    read x < $work/done'; echo exit \$?"
if wait_for resize '^one'; then
    tmux -S "$socket" resize-window -t resize -x 50
    # The command may ask its size once the view has laid the board out.
    for _ in $(seq 400); do
        [ "$(screen resize | grep -cE '██|░░')" -eq 15 ] && break
        sleep 0.05
    done
    echo >"$work/resized"
    if wait_for resize '^13 50$'; then
        [ "$(screen resize | grep -cE '██|░░')" -eq 15 ] || fail "resize: not one lamp a row"
        [ "$(text resize | grep -A2 '^─' | tail -n 2 | tr '\n' ' ')" = "one 13 50 " ] ||
            fail "resize: the command's screen is not right below the board"
    fi
    echo >"$work/done"
    wait_for resize '^exit 0' && expect_restored resize
fi

# The command's own escapes stay its own, whatever the view draws meanwhile
# (a lamp changes between the command's writes): a sequence split in two,
# its saved cursor, its alternate screen. Its exit status is ledsim's.
start_pane split "$run sh -c 'printf \"A\\033[\"; echo 255 > $leds/power:red/brightness;
    sleep 0.5; printf \"1;31mBOLD\\n\"; exit 3'; echo exit \$?"
if wait_for split '^exit 3$' text; then
    text split | grep -qx 'ABOLD' || fail "split escape: no line ABOLD"
    screen split | grep -Eq $'^A(\033\\[[0-9;]*m)*\033\\[([0-9;]*;)?31(;[0-9;]*)?m(\033\\[[0-9;]*m)*BOLD' ||
        fail "split escape: BOLD is not red"
    text split | grep -q '31m' && fail "split escape: its text shows"
fi
start_pane saved "$run sh -c 'printf \"first\\0337\\nsecond\";
    echo 255 > $leds/power:red/brightness; sleep 0.5; printf \"\\0338 back\\n\\n\"';
    echo exit \$?"
if wait_for saved '^exit 0$' text; then
    text saved | grep -qx 'first back' || fail "saved cursor: \" back\" is not after \"first\""
    text saved | grep -qx 'second' || fail "saved cursor: \"second\" was written over"
fi
mkfifo "$work/full" "$work/leave"
start_pane full "$run sh -c 'echo before; printf \"\\033[?1049h\\033[H\\033[2JFULL\";
    echo 255 > $leds/power:red/brightness; read x < $work/full;
    printf \"\\033[?1049l\"; echo after; read x < $work/leave'; echo exit \$?"
if wait_for full '^FULL' text && wait_for full "$(lamp power 255 255 0)"; then
    [ "$(tmux -S "$socket" display -p -t full '#{alternate_on}')" = 0 ] ||
        fail "full screen: the real terminal left its main screen"
    [ "$(text full | grep -A1 '^─' | tail -n 1)" = FULL ] ||
        fail "full screen: the command's screen is not below the board"
    text full | head -n 1 | grep -q "$board" || fail "full screen: the board's title is gone"
    echo >"$work/full"
    if wait_for full '^after' text; then
        [ "$(text full | grep -A2 '^─' | tail -n 2 | tr '\n' ' ')" = "before after " ] ||
            fail "full screen: the command's main screen is not back"
    fi
    echo >"$work/leave"
    wait_for full '^exit 0' text && expect_restored full
fi

# Keys reach the command's terminal: a line typed, and an arrow key in the
# mode the command asked its terminal for (application keys: ESC O A).
start_pane keys "$run sh -c 'echo ready; read line; echo \"got \$line\"'; echo exit \$?"
if wait_for keys '^ready'; then
    tmux -S "$socket" send-keys -t keys hello Enter
    wait_for keys '^got hello' text || true
fi
# A paste longer than the terminal's input queue, to a command that reads
# it only later: none of it lost.
for line in $(seq 500); do printf '%039d\n' "$line"; done >"$work/paste"
start_pane paste "$run sh -c 'stty -echo; echo ready; sleep 1; head -n 500 | sort -u | wc -l'"
if wait_for paste '^ready' text; then
    tmux -S "$socket" load-buffer "$work/paste"
    tmux -S "$socket" paste-buffer -t paste
    wait_for paste '^500$' text || true
fi
start_pane arrow "$run sh -c 'stty raw -echo; printf \"\\033[?1hready\\r\\n\";
    dd bs=1 count=3 2>/dev/null | od -An -tx1; stty sane'; echo exit \$?"
if wait_for arrow '^ready'; then
    tmux -S "$socket" send-keys -t arrow Up
    wait_for arrow '^ *1b 4f 41' text || true
fi

# 24-bit colour only where the terminal says so, else the nearest of 256.
for case in "truecolor|38;2;0;255;0" "24bit|38;2;0;255;0" "|38;5;46" "yes|38;5;46"; do
    colorterm=${case%%|*} colour=${case#*|}
    name=colour_${colorterm:-unset}
    start_pane "$name" "env -u COLORTERM ${colorterm:+COLORTERM=$colorterm} $run_ledsim sh -c 'echo done'"
    if wait_for "$name" '^done' text; then
        screen "$name" | grep -q $'\033\\['"${colour}m██" ||
            fail "COLORTERM=$colorterm: power is not drawn as $colour"
        [ "${colour#38;5}" = "$colour" ] || ! screen "$name" | grep -q $'\033\\[38;2' ||
            fail "COLORTERM=$colorterm: 24-bit colour sent"
    fi
done

# Ctrl-C reaches the command; the view ends with it.
start_pane interrupt "$run sh -c 'echo ready; sleep 600'; echo exit \$?"
if wait_for interrupt '^ready'; then
    tmux -S "$socket" send-keys -t interrupt C-c
    wait_for interrupt 'exit 130$' && expect_restored interrupt
fi

# SIGTERM to ledsim goes to the command; the view ends with it. (A command
# in the background reads /dev/null unless told otherwise.)
start_pane terminate "$run sh -c 'echo ready; sleep 600' </dev/tty & echo \$! > $work/pid; wait \$!;
    echo exit \$?"
if wait_for terminate '^ready'; then
    kill -TERM "$(cat "$work/pid")"
    wait_for terminate '^exit 143' && expect_restored terminate
fi

# ledsim dying of a fatal signal gives the terminal's settings back too.
for signal in ABRT SEGV; do
    name=fatal_$signal
    start_pane "$name" "$run sh -c 'echo ready; sleep 600' </dev/tty & echo \$! > $work/$name.pid;
        wait \$!;
        echo exit \$?"
    if wait_for "$name" '^ready' text; then
        kill -"$signal" "$(cat "$work/$name.pid")"
        wait_for "$name" '^exit [1-9]' text && expect_restored "$name"
    fi
done

# NO_COLOR on a terminal: the same board, its lamps without colour.
start_pane no_color "NO_COLOR=1 $run sh -c 'echo 255 > $leds/power:red/brightness'"
wait_for no_color '██ power +255 255 +0( |$)' text || true
screen no_color | grep -q $'\033\\[38' && fail "NO_COLOR: the view still colours"
# No terminal: a line a lamp, then a line for each change.
plain=$("$ledsim" run --view "$board" -- sh -c "echo 1 > $leds/mute:red/brightness" | cat)
expected_start='#00ff00 power             0 255   0'
expected_change='#ff0000 mute              1'
[ "$(printf '%s\n' "$plain" | sed -n 2p)" = "$expected_start" ] ||
    fail "without a terminal, line 2 is not \"$expected_start\": $plain"
[ "$(printf '%s\n' "$plain" | tail -n 1)" = "$expected_change" ] ||
    fail "without a terminal, the last line is not \"$expected_change\": $plain"
[ "$(printf '%s\n' "$plain" | wc -l)" -eq 16 ] ||
    fail "without a terminal, not 15 lamps and one change: $plain"
# A plain line names every trigger in full, however long.
plain=$("$ledsim" run --view "$board" -- sh -c "echo network_red > $leds/network:red/trigger
    echo network_green > $leds/network:green/trigger" | cat)
printf '%s\n' "$plain" | tail -n 1 | grep -Eq ' network_red, network_green$' ||
    fail "without a terminal, the triggers are cut: $(printf '%s\n' "$plain" | tail -n 1)"
# There the command keeps ledsim's standard output.
"$ledsim" run --view "$board" -- sh -c '[ -t 1 ] || echo kept' | grep -qx kept ||
    fail "without a terminal, the command does not keep ledsim's standard output"

# Flashes far shorter than a frame: each is a line of its own.
plain=$("$ledsim" run --view "$board" -- sh -c "echo network_green > $leds/network:green/trigger
    for i in 1 2 3 4 5; do '$ledsim' activity network_green 5; sleep 0.05; done" | cat)
flashes=$(printf '%s\n' "$plain" | grep -c '^#00ff00 network  *0 255   0 network_green$' || true)
[ "$flashes" -eq 5 ] || fail "five 5 ms flashes gave $flashes lit lines in the plain view: $plain"
# On a terminal (script(1) keeps what was drawn): a flash shorter than a
# frame is drawn, for a frame.
if command -v script >/dev/null; then
    TERM=xterm COLORTERM=truecolor script -q -c "'$ledsim' run --view '$board' -- sh -c 'echo network_green > \
        $leds/network:green/trigger; sleep 0.1; \"$ledsim\" activity network_green 5; sleep 0.2'" \
        "$work/typescript" >/dev/null
    grep -aEq "$(lamp network 0 255 0)" "$work/typescript" ||
        fail "a 5 ms flash was never drawn on the terminal"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: the view in tmux with the command's own screen, restored, its plain lines and its short flashes"
