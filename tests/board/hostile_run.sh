#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# "ledsim run" against a command and a user that try to break out:
# hostile_run.sh LEDSIM BOARD (the demonstration board).
#  - SIGKILL of ledsim ends the command and everything it started, and
#    leaves nothing behind in TMPDIR;
#  - the command cannot undo the board's mounts, mount a sysfs of its own,
#    or reach the machine's /sys through /proc or a working directory
#    entered before the run; run as root this is tested as root, and as
#    the user nobody too;
#  - another user cannot unplug the board's LEDs through its control socket.
# This machine may have no LED of its own: reaching any of the machine's
# sysfs counts as reaching its LED files. Exits 77 (skipped) without FUSE or
# user namespaces.
set -euo pipefail
ledsim=$1 board=$2

# shellcheck source=skip_without_board.sh
. "$(dirname "$0")/skip_without_board.sh"

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# SIGKILL: the command and its background child hold a lock; once ledsim is
# killed the lock must come free, as every holder has ended.
mkdir "$work/tmp"
TMPDIR=$work/tmp "$ledsim" run "$board" -- flock "$work/lock" \
    sh -c "sleep 120 & touch '$work/ready'; sleep 120" &
killed=$!
for _ in $(seq 400); do
    [ -e "$work/ready" ] && break
    sleep 0.05
done
[ -e "$work/ready" ] || fail "the command never started"
kill -KILL "$killed"
wait "$killed" || true
flock -w 20 "$work/lock" true || fail "SIGKILL of ledsim left its command running"
[ -z "$(ls -A "$work/tmp")" ] || fail "SIGKILL of ledsim left in TMPDIR: $(ls -A "$work/tmp")"
! grep -q "@ledsim-$killed-" /proc/net/unix || fail "SIGKILL of ledsim left its control socket"

# Every way out the command tries: it prints what it reached.
escape='
for mount in /sys/class/leds /sys/class /sys; do umount -l "$mount" 2>/dev/null; done
mount -t sysfs sysfs /mnt 2>/dev/null
unshare --net --mount sh -c "mount -t sysfs sysfs /mnt && ls -d /mnt/devices" 2>/dev/null
for path in /sys/devices/system /sys/class/net /mnt/devices /proc/*/root/sys/devices/system ./system; do
    [ -e "$path" ] && echo "reached $path"
done
[ -d /sys/class/leds/power:red ] || echo "the board is gone"
true'
try_escape() { # WHO RUN-AS...
    local who=$1 reached
    shift
    # From a working directory in the machine's /sys.
    reached=$(cd /sys/devices && "$@" "$ledsim" run "$board" -- sh -c "$escape" 2>&1) ||
        fail "$who: the run failed: $reached"
    [ -z "$reached" ] || fail "$who: the command got out: $reached"
}
if [ "$(id -u)" -eq 0 ]; then
    try_escape root
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            unshare --user --map-current-user --mount true 2>/dev/null &&
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$ledsim" -a -r "$board"; then
        try_escape nobody setpriv --reuid=nobody --regid=nogroup --clear-groups
    else
        echo "note: the user nobody cannot run ledsim here; tried as root alone"
    fi
else
    try_escape "$(id -un)"
    echo "note: not run as root; the escape was tried as $(id -un) alone"
fi

# Another user finds the control socket in /proc/net/unix and tries it.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    mkfifo "$work/checked"
    "$ledsim" run "$board" -- sh -c "echo \"\$LEDSIM_CONTROL\" > '$work/address'
        read x < '$work/checked'; ls -d /sys/class/leds/power:red" >"$work/after" 2>&1 &
    owner=$!
    for _ in $(seq 400); do
        [ -s "$work/address" ] && break
        sleep 0.05
    done
    stranger=$(LEDSIM_CONTROL=$(cat "$work/address") \
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$ledsim" unplug power 2>&1) &&
        fail "another user unplugged the board's LED"
    [ "$stranger" = "ledsim: this board answers its own user alone" ] ||
        fail "another user's unplug: $stranger"
    echo >"$work/checked"
    wait "$owner" || fail "the owner's run failed: $(cat "$work/after")"
    [ "$(cat "$work/after")" = /sys/class/leds/power:red ] ||
        fail "after another user's unplug: $(cat "$work/after")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: killed, broken out of and unplugged by a stranger, the board holds"
