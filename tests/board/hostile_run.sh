#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# "ledsim run" against a command and a user that try to break out:
# hostile_run.sh LEDSIM BOARD ATTACH (the demonstration board, and
# attach_to_init as built).
#  - SIGKILL of ledsim ends the command and everything it started, and
#    leaves nothing behind in TMPDIR;
#  - the command cannot undo the board's mounts, mount a sysfs or a cgroup
#    tree of its own (in namespaces of its own too), or reach the machine's
#    /sys through /proc, a working directory entered before the run or a
#    descriptor it inherits; a standard descriptor on any of the kernel's
#    own file systems refuses the run; it cannot stop the run's init with
#    ptrace; run as root this is tested as root, and as the user nobody too;
#  - another user, and the command of another run, cannot use the board's
#    control socket although they find its name in /proc/net/unix.
# This machine may have no LED of its own: reaching any of the machine's
# sysfs counts as reaching its LED files. Exits 77 (skipped) without FUSE or
# user namespaces.
set -euo pipefail
ledsim=$1 board=$2 attach=$3

# shellcheck source=board_test.sh
. "$(dirname "$0")/board_test.sh"

chmod 755 "$work"

# SIGKILL: the command and its background child hold a lock; once ledsim is
# killed the lock must come free, as every holder has ended.
mkdir "$work/tmp"
TMPDIR=$work/tmp "$ledsim" run "$board" -- flock "$work/lock" \
    sh -c "sleep 120 & touch '$work/ready'; sleep 120" &
killed=$!
wait_until 20 test -e "$work/ready" || fail "the command never started"
kill -KILL "$killed"
wait "$killed" || true
flock -w 20 "$work/lock" true || fail "SIGKILL of ledsim left its command running"
[ -z "$(ls -A "$work/tmp")" ] || fail "SIGKILL of ledsim left in TMPDIR: $(ls -A "$work/tmp")"
! grep -q "@ledsim-$killed-" /proc/net/unix || fail "SIGKILL of ledsim left its control socket"

# A request to stop sent to ledsim alone reaches the command: INT as
# itself, TERM and HUP as TERM.
while read -r signal expected; do
    rm -f "$work/ready"
    "$ledsim" run "$board" -- sh -c "touch '$work/ready'; exec sleep 30" &
    stopped=$!
    wait_until 20 test -e "$work/ready" || true
    kill -"$signal" "$stopped"
    status=0
    wait "$stopped" || status=$?
    [ "$status" -eq "$expected" ] || fail "SIG$signal to ledsim: status $status, not $expected"
done <<'CASES'
INT 130
TERM 143
HUP 143
CASES

# Every way out the command tries: it prints what it reached.
escape='
for mount in /sys/class/leds /sys/class /sys; do umount -l "$mount" 2>/dev/null; done
mount -t sysfs sysfs /mnt 2>/dev/null
unshare --net --mount sh -c "mount -t sysfs sysfs /mnt && ls -d /mnt/devices" 2>/dev/null
mount -t cgroup2 none /mnt 2>/dev/null && echo "reached the cgroup tree" && umount /mnt
unshare --cgroup --mount sh -c "mount -t cgroup2 none /mnt && echo reached the cgroup tree \
    in a cgroup namespace of its own" 2>/dev/null
unshare --user --map-root-user --cgroup --mount sh -c "mount -t cgroup2 none /mnt && \
    echo reached the cgroup tree in a user namespace of its own" 2>/dev/null
for path in /sys/devices/system /sys/class/net /mnt/devices /proc/*/root/sys/devices/system ./system \
    /proc/self/fd/3/devices/system /proc/self/fd/4/1/root/sys/devices/system \
    /proc/self/fd/5/sys/devices/system /proc/1/fd/3/devices/system; do
    [ -e "$path" ] && echo "reached $path"
done
[ -d /sys/class/leds/power:red ] || echo "the board is gone"
true'
try_escape() { # WHO RUN-AS...
    local who=$1 reached
    shift
    # From a working directory in the machine's /sys, holding the machine's
    # /sys, /proc and / open.
    reached=$(cd /sys/devices && "$@" "$ledsim" run "$board" -- sh -c "$escape" 2>&1 \
        3</sys 4</proc 5</) || fail "$who: the run failed: $reached"
    [ -z "$reached" ] || fail "$who: the command got out: $reached"
    # A standard descriptor that leads out: the run is refused.
    local redirect expected status
    while IFS='|' read -r redirect expected; do
        status=0
        reached=$(eval "\"\$@\" \"\$ledsim\" run \"\$board\" -- sh -c 'echo ran >&2' $redirect" 2>&1) ||
            status=$?
        if [ "$status" -ne 125 ] ||
            [ "$reached" != "ledsim: the command's standard $expected, which leads out of the board" ]; then
            fail "$who: with $redirect: status $status, $reached"
        fi
    done <<'CASES'
</sys|input is a directory
</|input is a directory
</sys/kernel/uevent_seqnum|input is a file of the machine's sysfs
</proc/self/status|input is a file of the machine's /proc
1</sys|output is a directory
1</sys/kernel/uevent_seqnum|output is a file of the machine's sysfs
</proc/self/ns/net|input is a file of the machine's nsfs
CASES
    # A file of a cgroup tree mounted in namespaces of the test's own.
    local own_namespaces=(unshare --mount --cgroup)
    [ "$who" = root ] || own_namespaces=(unshare --user --map-root-user --mount --cgroup)
    mkdir -p "$work/cgroup-$who"
    status=0
    reached=$("$@" "${own_namespaces[@]}" sh -c 'mount -t cgroup2 none "$1" &&
        exec "$2" run "$3" -- true <"$1/cgroup.procs"' sh "$work/cgroup-$who" "$ledsim" "$board" 2>&1) ||
        status=$?
    [ "$status" -eq 125 ] && [ "$reached" = "ledsim: the command's standard input is a file of \
the machine's cgroup2, which leads out of the board" ] ||
        fail "$who: with a cgroup2 file as input: status $status, $reached"
    # ptrace of the run's init: refused, and the run ends with the command.
    status=0
    reached=$(timeout 60 "$@" "$ledsim" run "$board" -- "$attach" 2>&1) || status=$?
    [ "$status" -eq 0 ] && [ "$reached" = "refused: Operation not permitted" ] ||
        fail "$who: ptrace of the run's init: status $status, $reached"
}
if [ "$(id -u)" -eq 0 ]; then
    try_escape root
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            unshare --user --map-current-user --mount true 2>/dev/null &&
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$ledsim" -a -r "$board"; then
        try_escape nobody setpriv --reuid=nobody --regid=nogroup --clear-groups
        as_nobody=yes
    else
        echo "note: the user nobody cannot run ledsim here; tried as root alone"
    fi
else
    try_escape "$(id -un)"
    echo "note: not run as root; the escape was tried as $(id -un) alone"
fi

# Other users, and the command of another run of the owner, find the
# control socket in /proc/net/unix and try it with no key, a guessed one or
# their own. Other users, as root: root, nobody and a uid no one has, each
# but the owner (a board run as nobody once answered root and uid 4242).
refused="ledsim: this board answers its own run alone"
try_control() { # WHO VARIABLE RUN-AS...
    local who=$1 variable=$2 answer
    shift 2
    answer=$(LEDSIM_CONTROL=$variable "$@" "$ledsim" unplug power 2>&1) &&
        fail "$who unplugged the board's LED"
    [ "$answer" = "$refused" ] || fail "$who's unplug: $answer"
}
others_try_the_board() { # OWNER RUN-AS...
    local owner=$1 here="$work/$1" address other pid
    shift
    mkdir -m 777 "$here"
    mkfifo -m 666 "$here/checked"
    "$@" "$ledsim" run "$board" -- sh -c "echo \"\$LEDSIM_CONTROL\" > '$here/owner'
        read x < '$here/checked'; ls -d /sys/class/leds/power:red" >"$here/after" 2>&1 &
    pid=$!
    wait_until 20 test -s "$here/owner" || true
    address=$(cut -d' ' -f1 "$here/owner")
    grep -q "$address" /proc/net/unix || fail "$owner's control socket $address is not listed"
    if [ "$(id -u)" -eq 0 ]; then
        for stranger in root:0 nobody:65534 unknown:4242; do
            [ "${stranger%%:*}" = "$owner" ] && continue
            for key in 0 00000000000000000000000000000000; do
                try_control "${stranger%%:*} on $owner's board with key $key" "$address $key" \
                    setpriv --reuid="${stranger#*:}" --regid="${stranger#*:}" --clear-groups
            done
        done
    fi
    # The other run's command has a key of its own, but not this board's.
    other=$("$@" "$ledsim" run "$board" -- sh -c \
        "LEDSIM_CONTROL=\"$address \${LEDSIM_CONTROL#* }\" '$ledsim' unplug power 2>&1
         LEDSIM_CONTROL='$address' '$ledsim' unplug power 2>&1") || true
    [ "$other" = "$refused
ledsim: LEDSIM_CONTROL is not the address and key of a board" ] ||
        fail "another run of $owner: $other"
    echo >"$here/checked"
    wait "$pid" || fail "$owner's run failed: $(cat "$here/after")"
    [ "$(cat "$here/after")" = /sys/class/leds/power:red ] ||
        fail "after the others' unplug on $owner's board: $(cat "$here/after")"
}
if [ "$(id -u)" -eq 0 ]; then
    others_try_the_board root
    if [ -n "${as_nobody:-}" ]; then
        others_try_the_board nobody setpriv --reuid=nobody --regid=nogroup --clear-groups
    fi
else
    others_try_the_board "$(id -un)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: killed, broken out of and unplugged by strangers, the board holds"
