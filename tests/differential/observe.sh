#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Observes the LED class files of the differential board (board.ini), one
# numbered line per observation. Runs unchanged under busybox sh on the
# kernel's own LEDs and on ledsim; the two outputs must be identical, so
# what depends on timing is coarsened ("blinks at 255", not edge counts).
# Usage: observe.sh FILE_OBSERVER UNPLUG
# FILE_OBSERVER is file_observer.cpp, built static; UNPLUG a command, split
# at blanks, that unplugs the LED named after it and returns once it has
# gone ("ledsim unplug", or unplug.sh in the guest).
OBSERVE=$1
UNPLUG=$2
L=/sys/class/leds
KERNEL_TRIGGERS=' none timer heartbeat oneshot default-on pattern transient '
TRIGGER_FILES='delay_on delay_off invert shot pattern repeat activate duration state'
SAMPLES=1500 # at 20 ms or more each: 30 s before giving up on a blink
count=0

say() {
    count=$((count + 1))
    printf '%02d %s\n' "$count" "$*"
}

# "ok" when the command succeeds, else the reason it gives ("Invalid
# argument"): the error text of the C library, the same on both sides.
outcome() {
    if reason=$("$@" 2>&1); then
        echo ok
    else
        echo "${reason##*: }"
    fi
}

# LED FILE BYTES (printf %b escapes): writes them as cat does, which says
# why a write fails (printf does not).
put() {
    outcome sh -c 'printf "%b" "$1" | cat >"$2"' put "$3" "$L/$1/$2"
}

# LED FILE: the file's text, "(empty)", or why it cannot be read.
get() {
    if text=$(cat "$L/$1/$2" 2>&1); then
        echo "${text:-(empty)}"
    else
        echo "${text##*: }"
    fi
}

# The trigger list, without the triggers the kernel builds in for its own
# devices (keyboard, disk, cpu...): those depend on its configuration.
triggers() {
    kept=
    for word in $(cat "$L/$1/trigger"); do
        name=${word#\[}
        name=${name%\]}
        case $KERNEL_TRIGGERS in
        *" $name "*) kept="$kept $word" ;;
        esac
    done
    echo "${kept# }"
}

# The trigger's attribute files in the LED's directory.
files() {
    found=
    for file in $TRIGGER_FILES; do
        [ -e "$L/$1/$file" ] && found="$found $file"
    done
    echo "${found:- (none)}" | sed 's/^ //'
}

brightness() {
    read -r value <"$L/$1/brightness"
}

# "blinks at V" once the LED has been seen dark, lit at V, dark again.
blinks() {
    phase=dark i=0
    while [ "$i" -lt "$SAMPLES" ]; do
        brightness "$1"
        case $phase in
        dark) [ "$value" = 0 ] && phase=lit ;;
        lit) [ "$value" != 0 ] && lit=$value phase=again ;;
        again) [ "$value" = 0 ] && echo "blinks at $lit" && return ;;
        esac
        sleep 0.02
        i=$((i + 1))
    done
    echo "no blink seen, at $value"
}

# "steady at V" when the LED shows V throughout half a second or more.
steady() {
    brightness "$1"
    first=$value i=0
    while [ "$i" -lt 25 ]; do
        sleep 0.02
        brightness "$1"
        [ "$value" = "$first" ] || { echo "changes from $first to $value"; return; }
        i=$((i + 1))
    done
    echo "steady at $first"
}

# Samples the LED until it shows something other than $2 (or "0" when
# $2 is "lit"); leaves what it shows in $value.
leaves() {
    i=0
    brightness "$1"
    while { [ "$2" = lit ] && [ "$value" != 0 ]; } || [ "$value" = "$2" ]; do
        [ "$i" -lt "$SAMPLES" ] || return
        sleep 0.02
        brightness "$1"
        i=$((i + 1))
    done
}

# "lit at V once" when the LED lights, goes dark and stays dark.
once() {
    leaves "$1" 0
    lit=$value
    leaves "$1" lit
    echo "lit at $lit once, then $(steady "$1")"
}

# "dark once" when a lit LED goes dark, lights again and stays lit.
dark_once() {
    leaves "$1" lit
    leaves "$1" 0
    echo "dark once, then $(steady "$1")"
}

# Which different values the LED shows within about a second: "ramps" for
# more than three.
ramps() {
    seen=' ' i=0
    while [ "$i" -lt 50 ]; do
        brightness "$1"
        case $seen in *" $value "*) ;; *) seen="$seen$value " ;; esac
        sleep 0.02
        i=$((i + 1))
    done
    set -- $seen
    [ $# -gt 3 ] && echo ramps || echo "steps through $*"
}

# Values, the clamp and the maxima.
say "max_brightness: $(get one:red max_brightness) $(get hundred:red max_brightness) $(get full:red max_brightness)"
say "brightness at start: $(get full:red brightness)"
for bytes in 42 '7\n' 300 +8 ' 5' abc -1 0x10 '5\n\n' 18446744073709551616 18446744073709551615 ''; do
    say "full:red brightness \"$bytes\": $(put full:red brightness "$bytes"), reads $(get full:red brightness)"
done
say "hundred:red brightness 255: $(put hundred:red brightness 255), reads $(get hundred:red brightness)"
say "one:red brightness 7: $(put one:red brightness 7), reads $(get one:red brightness)"
say "one:red brightness 0: $(put one:red brightness 0), reads $(get one:red brightness)"
# A sysfs write takes one page: the rest arrives as a write of its own.
say "4095 zeros and 12: $(put full:red brightness "$(printf '%04097d' 12)"), reads $(get full:red brightness)"
say "9 and 4096 blanks: $(put full:red brightness "$(printf '9%4096s' '')"), reads $(get full:red brightness)"
say "max_brightness written: $(put full:red max_brightness 5), reads $(get full:red max_brightness)"
say "sizes and modes: $(cd "$L/full:red" && stat -c '%n %s %a' brightness max_brightness | tr '\n' ' ')"
say "trigger mode: $(stat -c %a "$L/full:red/trigger")"

# The trigger file.
say "triggers: $(triggers full:red)"
for bytes in bogus Timer 'timer\n\n' "none$(printf '%4096s' '')" '[none]'; do
    say "trigger \"$(printf '%.12s' "$bytes")\": $(put full:red trigger "$bytes"), $(triggers full:red)"
done
say "trigger files without a trigger: $(files full:red)"

# timer
say "timer: $(put blink:red trigger 'timer\n'), $(triggers blink:red)"
say "timer files: $(files blink:red); delays $(get blink:red delay_on) $(get blink:red delay_off)"
say "timer file modes: $(cd "$L/blink:red" && stat -c '%n %s %a' delay_on delay_off | tr '\n' ' ')"
say "timer on a dark LED: $(blinks blink:red)"
say "delays 100 100: $(put blink:red delay_on 100) $(put blink:red delay_off 100), $(get blink:red delay_on) $(get blink:red delay_off), $(blinks blink:red)"
say "brightness 50 while blinking: $(put blink:red brightness 50), $(triggers blink:red)"
say "after it: $(blinks blink:red)"
say "delay_on abc, 0x10: $(put blink:red delay_on abc), $(put blink:red delay_on 0x10), $(get blink:red delay_on)"
say "delay_on +100: $(put blink:red delay_on +100), $(get blink:red delay_on)"
say "delay_off 0: $(put blink:red delay_off 0), $(steady blink:red)"
say "then delay_on 0 too: $(put blink:red delay_on 0), delays $(get blink:red delay_on) $(get blink:red delay_off), $(blinks blink:red)"
say "delay_on 0 alone: $(put blink:red delay_on 0), delays $(get blink:red delay_on) $(get blink:red delay_off), $(steady blink:red)"
say "brightness 60 while never on: $(put blink:red brightness 60), $(steady blink:red), $(triggers blink:red)"
exec 3>"$L/blink:red/delay_on" 4>"$L/blink:red/brightness"
say "timer set again: $(put blink:red trigger timer), delays $(get blink:red delay_on) $(get blink:red delay_off), $(blinks blink:red)"
say "held delay_on after that: $(outcome sh -c 'echo 100 >&3')"
say "held brightness after that: $(outcome sh -c 'echo 70 >&4'), $(triggers blink:red)"
exec 3>&- 4>&-
say "after it: $(blinks blink:red)"
say "brightness 0 while blinking: $(put blink:red brightness 0), $(triggers blink:red), files $(files blink:red), $(steady blink:red)"
say "timer again, after a blink at 70: $(put blink:red trigger timer), $(blinks blink:red)"
say "none: $(put blink:red trigger none), $(triggers blink:red), $(steady blink:red)"
say "timer on an LED of maximum 100: $(put hundred:red brightness 40) $(put hundred:red trigger timer), $(blinks hundred:red)"
say "brightness 300 while blinking: $(put hundred:red brightness 300), then $(blinks hundred:red)"
say "timer on a lit LED: $(put dim:red brightness 9) $(put dim:red trigger timer), $(blinks dim:red)"
say "delay_off 0 there: $(put dim:red delay_off 0), $(steady dim:red)"
say "oneshot after that: $(put dim:red trigger oneshot), $(steady dim:red), delays $(get dim:red delay_on) $(get dim:red delay_off)"

# heartbeat
say "heartbeat on a lit LED: $(put beat:red brightness 9) $(put beat:red trigger heartbeat), files $(files beat:red), invert $(get beat:red invert), $(blinks beat:red)"
for bytes in 1 0x0 2 abc 0; do
    say "invert \"$bytes\": $(put beat:red invert "$bytes"), reads $(get beat:red invert)"
done
say "brightness 77 while beating: $(put beat:red brightness 77), $(triggers beat:red)"
say "after it: $(blinks beat:red)"
say "inverted: $(put beat:red invert 1), $(blinks beat:red)"
say "timer after heartbeat: $(put beat:red trigger timer), files $(files beat:red), $(blinks beat:red)"
say "none: $(put beat:red trigger none), $(steady beat:red)"

# oneshot
say "oneshot: $(put shot:red trigger oneshot), files $(files shot:red), brightness $(get shot:red brightness)"
say "oneshot delays at first: $(get shot:red delay_on) $(get shot:red delay_off), invert $(get shot:red invert)"
say "oneshot file modes: $(cd "$L/shot:red" && stat -c '%n %s %a' delay_on invert shot | tr '\n' ' ')"
say "reading shot: $(get shot:red shot)"
say "delay_on 0x20, abc: $(put shot:red delay_on 0x20), $(put shot:red delay_on abc), reads $(get shot:red delay_on)"
say "delay_off +010: $(put shot:red delay_off +010), reads $(get shot:red delay_off)"
# Lit long enough that a guest held up by a busy host still sees it.
say "delays 1500 300: $(put shot:red delay_on 1500) $(put shot:red delay_off 300), $(steady shot:red)"
say "shot: $(put shot:red shot 1), $(once shot:red)"
say "another shot: $(put shot:red shot anything), $(once shot:red)"
say "invert 1: $(put shot:red invert 1), brightness $(get shot:red brightness)"
say "its shot: $(put shot:red shot 1), $(dark_once shot:red)"
say "invert 0: $(put shot:red invert 0), brightness $(get shot:red brightness)"
say "oneshot with no delays: $(put one:red trigger oneshot), delays $(get one:red delay_on) $(get one:red delay_off)"
say "its shot: $(put one:red shot 1), delays $(get one:red delay_on) $(get one:red delay_off)"
sleep 1.5
say "a second and a half later: $(steady one:red)"

# default-on
say "default-on: $(put steady:red trigger default-on), files $(files steady:red), $(steady steady:red)"
say "brightness 30: $(put steady:red brightness 30), $(get steady:red brightness), $(triggers steady:red)"
say "brightness 0: $(put steady:red brightness 0), $(get steady:red brightness), $(triggers steady:red)"

# pattern
say "pattern: $(put pattern:red trigger pattern), files $(files pattern:red), pattern $(get pattern:red pattern), repeat $(get pattern:red repeat)"
for bytes in '255 500' '300 100 0 100' '255 100 x 100'; do
    say "pattern \"$bytes\": $(put pattern:red pattern "$bytes"), reads $(get pattern:red pattern)"
done
say "a blink pattern: $(put pattern:red pattern '255 200 255 0 0 200 0 0\n'), reads $(get pattern:red pattern), $(blinks pattern:red)"
for bytes in 0 -2 abc --1 2147483648; do
    say "repeat \"$bytes\": $(put pattern:red repeat "$bytes"), reads $(get pattern:red repeat)"
done
say "repeat +2: $(put pattern:red repeat +2), reads $(get pattern:red repeat)"
sleep 2
say "after two runs: $(steady pattern:red)"
say "a pattern run once: $(put pattern:red pattern '0 100 0 100 255 100 255 100') $(put pattern:red repeat 1), $(sleep 1; steady pattern:red)"
say "none: $(put pattern:red trigger none), files $(files pattern:red), brightness $(get pattern:red brightness)"
say "a ramp: $(put ramp:red trigger pattern) $(put ramp:red pattern '0 400 255 400'), $(ramps ramp:red)"

# Values beyond 32 bits, narrowed where the kernel narrows them.
say "wide:red timer: $(put wide:red trigger timer), $(blinks wide:red)"
say "brightness 4294967296 while blinking: $(put wide:red brightness 4294967296), $(triggers wide:red), delays $(get wide:red delay_on) $(get wide:red delay_off), $(steady wide:red)"
say "delay_on 4294967496: $(put wide:red delay_on 4294967496) $(put wide:red delay_off 200), reads $(get wide:red delay_on), $(blinks wide:red)"
say "default-on: $(put wide:red trigger default-on), brightness 4294967296: $(put wide:red brightness 4294967296), reads $(get wide:red brightness), $(triggers wide:red)"
say "brightness 4294967297: $(put wide:red brightness 4294967297), reads $(get wide:red brightness)"
say "pattern: $(put wide:red trigger pattern)"
for bytes in '4294967296 100 0 100' '255 4294967396 0 100' '255 100 0 100\0junk' '255 100 0 100\0'; do
    say "pattern \"$bytes\": $(put wide:red pattern "$bytes"), reads $(get wide:red pattern)"
done
say "none: $(put wide:red trigger none)"

# transient
say "transient: $(put flash:red trigger transient), files $(files flash:red), activate $(get flash:red activate), duration $(get flash:red duration), state $(get flash:red state)"
say "transient file modes: $(cd "$L/flash:red" && stat -c '%n %s %a' activate duration state | tr '\n' ' ')"
say "activate 1 without a duration: $(put flash:red activate 1), activate $(get flash:red activate), brightness $(get flash:red brightness)"
for bytes in 2 abc 0x1 -1; do
    say "state \"$bytes\": $(put flash:red state "$bytes"), activate \"$bytes\": $(put flash:red activate "$bytes"), state $(get flash:red state)"
done
say "duration +1500, state 1: $(put flash:red duration +1500) $(put flash:red state 1), duration $(get flash:red duration), state $(get flash:red state)"
say "activate 1: $(put flash:red activate 1), activate $(get flash:red activate), brightness $(get flash:red brightness)"
say "then: $(leaves flash:red lit; echo "dark at $value"), activate $(get flash:red activate), $(steady flash:red)"
say "state 0, activate 1: $(put flash:red state 0) $(put flash:red activate 1), brightness $(get flash:red brightness)"
say "activate 0 cancels: $(put flash:red activate 0), brightness $(get flash:red brightness), activate $(get flash:red activate)"
say "activate 1 again: $(put flash:red activate 1), $(put flash:red trigger none), brightness $(get flash:red brightness), files $(files flash:red)"

# The files as files: offsets, one descriptor read and written, modes and
# owners set, what sysfs refuses, entry types, poll.
say "offsets: $("$OBSERVE" offsets "$L/files:red")"
say "read and written: $("$OBSERVE" rdwr "$L/files:red")"
say "refusals: $("$OBSERVE" refusals "$L/files:red")"
say "chmod g+w: $(outcome chmod g+w "$L/files:red/brightness" "$L/files:red/trigger"), $(stat -c %a "$L/files:red/brightness" "$L/files:red/trigger" | tr '\n' ' ')"
say "chmod 600 max_brightness: $(outcome chmod 600 "$L/files:red/max_brightness"), $(stat -c %a "$L/files:red/max_brightness"), reads $(get files:red max_brightness)"
say "chown to the owner: $(outcome chown "$(stat -c %u:%g "$L/files:red/brightness")" "$L/files:red/brightness")"
say "touch -d 2020-01-02: $(outcome touch -d '2020-01-02 03:04:05' "$L/files:red/brightness"), mtime $(TZ=UTC stat -c %y "$L/files:red/brightness" | cut -c1-19)"
say "timer files' modes anew: $(put files:red trigger timer) $(outcome chmod 600 "$L/files:red/delay_on") $(put files:red trigger none) $(put files:red trigger timer), $(stat -c %a "$L/files:red/delay_on")"
say "class entry types: $("$OBSERVE" types "$L")"
say "LED directory entry types: $("$OBSERVE" types "$L/files:red")"
say "class order: $("$OBSERVE" names "$L" | grep ':red$' | tr '\n' ' ')"
say "LED directory order: $(put files:red trigger timer) $("$OBSERVE" names "$L/files:red" | grep -xE 'brightness|max_brightness|trigger|delay_on|delay_off|device|subsystem|power|uevent' | tr '\n' ' ')"
case $(readlink "$L/files:red") in
../../devices/*/files:red) into_devices=yes ;;
*) into_devices=no ;;
esac
say "class entry a link into /sys/devices: $into_devices, its device a directory: $([ -d "$L/files:red/device" ] && echo yes || echo no), subsystem $(readlink -f "$L/files:red/subsystem"), power a directory: $([ -d "$L/files:red/power" ] && echo yes || echo no)"
say "uevent: reads $(get files:red uevent), add $(put files:red uevent add), bogus $(put files:red uevent bogus)"
say "poll brightness: $("$OBSERVE" poll "$L/files:red/brightness")"
say "poll trigger: $("$OBSERVE" poll "$L/files:red/trigger")"
say "power files: $("$OBSERVE" names "$L/files:red/power" | while read -r f; do printf '%s=%s ' "$f" "$(get files:red "power/$f")"; done)"
say "power modes: $(cd "$L/files:red/power" && stat -c '%n %a' control async autosuspend_delay_ms runtime_status | tr '\n' ' ')"
say "control on: $(put files:red power/control on), control $(get files:red power/control), usage $(get files:red power/runtime_usage), enabled $(get files:red power/runtime_enabled)"
say "control bogus: $(put files:red power/control bogus), auto: $(put files:red power/control 'auto\n'), $(get files:red power/control), usage $(get files:red power/runtime_usage)"
say "async enabled: $(put files:red power/async enabled), $(get files:red power/async), autosuspend_delay_ms 100: $(put files:red power/autosuspend_delay_ms 100)"
# Steps of no duration: each timer is due at once and runs on the next tick.
say "zero durations: $(put zero:red trigger pattern) $(put zero:red pattern '255 0 255 0\n'), $(sleep 0.1; steady zero:red)"
say "zero durations dark: $(put zero:red pattern '0 0 0 0\n'), $(sleep 0.1; steady zero:red)"

# Descriptors held while their file goes: fstat answers what the file was,
# a read fails; a directory lists its dot entries alone.
say "held delay_on after trigger none: $(put gone:red trigger timer) $("$OBSERVE" held "$L/gone:red/delay_on" -- sh -c "echo none >'$L/gone:red/trigger'")"
# shellcheck disable=SC2086 # UNPLUG is a command and its arguments
say "held after unplug: $("$OBSERVE" held "$L/gone:red/brightness" "$L/gone:red/max_brightness" "$L/gone:red" -- $UNPLUG gone:red)"
