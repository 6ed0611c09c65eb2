#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A user without any privilege runs a command on the demonstration board:
# unprivileged_run.sh LEDSIM BOARD. As root it tries as "nobody". Exits 77
# (skipped) when this machine gives that user no FUSE or no user namespaces.
ledsim=$1 board=$2

as_user() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
    if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
        echo "SKIP: no setpriv or no user nobody to run as"
        exit 77
    fi
    as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
fi

if ! as_user test -x "$ledsim" || ! as_user test -r "$board"; then
    echo "SKIP: the unprivileged user cannot reach $ledsim or $board"
    exit 77
fi
if ! as_user test -r /dev/fuse || ! as_user test -w /dev/fuse; then
    echo "SKIP: /dev/fuse is not readable and writable by an unprivileged user"
    exit 77
fi
if ! as_user unshare --user --map-current-user --mount true 2>/dev/null; then
    echo "SKIP: unprivileged user namespaces are not allowed here"
    exit 77
fi

expected="[none] timer heartbeat network_red network_green network_blue wireless_red wireless_green"
got=$(cd / && as_user "$ledsim" run "$board" -- sh -c 'cat /sys/class/leds/power:red/trigger')
status=$?
if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL: status $status, read \"$got\""
    exit 1
fi
echo "ok: $got"
