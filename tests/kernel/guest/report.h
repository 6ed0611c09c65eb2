// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// One line per check on the console, and the closing "N passed, M failed"
// that the host side reads.
void check(bool passed, const std::string &what, const std::string &detail = "");
int finish_report();
