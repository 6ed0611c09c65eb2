// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of a line of a trace or a recording: what runs of spaces and
// tabs separate, none of them empty (a blank line has none).
std::vector<std::string> words_of(std::string_view line);
