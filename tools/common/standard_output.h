// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// Flushes and closes standard output. Returns false, after saying why on
// standard error as `program`, when what was printed could not all be
// written (a full disk, a closed pipe); a standard output that was never
// open is no failure when nothing was printed.
bool close_standard_output(const char *program);
