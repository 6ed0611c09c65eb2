// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "server/served_board.h"

struct fuse_session;

// A FUSE session serving `board` as /sys (sysfs_tree.h), ready to mount
// with fuse_session_mount; null on failure (libfuse has said why).
struct fuse_session *new_board_fs(served_board &board);
