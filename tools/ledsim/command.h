// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <sys/types.h>

// Starts the command below a small init of its own: pid 1 of a new PID
// namespace, with a /proc of that namespace alone, inside a user namespace
// below the one that mounted the board, so that the command can undo none
// of the mounts. The init passes SIGTERM and SIGHUP on to the command and
// exits with its status (128 + the signal that killed it). When ledsim
// ends, even by SIGKILL, the init is killed and with it every process of
// the namespace. Call once; returns the init's pid, or -1 with errno.
// `alive_fd` is to be held open until the init has ended.
pid_t start_command(char **command, int &alive_fd);
