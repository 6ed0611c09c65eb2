// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "board.h"
#include "trace.h"

#include <ctime>
#include <mutex>

struct fuse;

// A board as served: its LEDs and the record of what was written to them.
struct served_board {
    board state;
    std::mutex lock; // of state
    trace writes;
    time_t started = time(nullptr); // the files' times, as sysfs gives its creation
};

// A FUSE file system of `board`, one directory per LED, ready to mount;
// null on failure (libfuse has said why).
struct fuse *new_board_fs(served_board &board);
