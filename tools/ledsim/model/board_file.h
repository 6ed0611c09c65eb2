// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <string>

// Reads a board description (a GKeyFile). On a malformed file returns
// false and sets `problem` to "FILE:LINE: what is wrong".
bool load_board(const char *path, board &b, std::string &problem);
