// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

// What chmod, chown and utimensat set on a file or directory of the board.
// kernfs keeps it on the node, so it lasts as long as the node: a trigger's
// files made anew, or an LED plugged back, start from sysfs's defaults.
struct node_metadata {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    timespec atime;
    timespec mtime;
    timespec ctime;
    unsigned generation;         // the LED's, when it was set
    unsigned trigger_generation; // the same
};
