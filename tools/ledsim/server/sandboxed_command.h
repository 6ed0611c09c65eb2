// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <csignal>
#include <sys/types.h>

// Starts the command below a small init of its own: pid 1 of a new PID
// namespace, with a /proc of that namespace alone, inside a user namespace
// below the one that mounted the board, so that the command can undo none
// of the mounts, with no descriptor but its standard three (it fails with
// 125 when one of those is a directory or a file of the machine's sysfs or
// /proc). The returned process (the init's parent, outside the namespace)
// and the init pass SIGTERM and SIGHUP on to the command, and SIGINT and
// SIGQUIT that a process sent, and exit with its status (128 + the signal
// that killed it). When ledsim ends,
// even by SIGKILL, they are killed and with them every process of the
// namespace. Returns the pid to wait for, or -1 with errno; `alive_fd` is
// to be held open until that process has ended. A `terminal` (else -1)
// becomes the command's controlling terminal, in a session of its own, and
// stands in for each of ledsim's standard descriptors that is a terminal.
// The stop signals reach the command even while the caller blocks them
// (so that they wait until it handles them).
pid_t start_command(char **command, int &alive_fd, int terminal);

// The signals that ask the command to stop: SIGTERM and SIGHUP.
sigset_t stop_signals();
