// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Reads a file that ledsim takes as input (a board, a trace, a recording)
// whole. Anything larger than such a file could be (/dev/zero, a wrong
// path) is refused at that size instead of read until memory runs out.
// On failure `problem` is "FILE: what went wrong".
bool read_input_file(const char *path, std::string &text, std::string &problem);
