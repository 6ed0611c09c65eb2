# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# shellcheck shell=sh
# Sourced by the board's shell tests: exits 77 (skipped) where this machine
# cannot serve a simulated board, which needs /dev/fuse and, unless run as
# root, unprivileged user and mount namespaces.
if [ ! -c /dev/fuse ] || [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
    echo "SKIP: /dev/fuse is missing or not readable and writable by $(id -un)"
    exit 77
fi
if [ "$(id -u)" -ne 0 ] && ! unshare --user --map-current-user --mount true 2>/dev/null; then
    echo "SKIP: this user may not create user and mount namespaces (unshare -Urm fails)"
    exit 77
fi
