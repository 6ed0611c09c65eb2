// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Reads the LED class directory `dir` (only reads it) and returns a board
// description that serves its LEDs as they are now: each LED's maximum,
// brightness and trigger, and the triggers the kernel offers; what the
// format cannot carry is left as a comment. False with `problem` when the
// directory cannot be read or holds no LED a board can describe.
bool capture_board(const std::string &dir, std::string &description, std::string &problem);
