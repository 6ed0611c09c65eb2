#pragma once

#include "board.h"
#include "trace.h"

struct fuse;

// A board as served: its LEDs and the record of what was written to them.
struct served_board {
    board state;
    trace writes;
};

// A FUSE file system of `board`, one directory per LED, ready to mount;
// null on failure (libfuse has said why).
struct fuse *new_board_fs(served_board &board);
