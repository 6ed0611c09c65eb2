// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/words.h"

#include <algorithm>

// Splits a line at blanks by jumping from word start to word end. `min` turns "no blank found"
// into the line's end, so the last word is kept.
std::vector<std::string> words_of(std::string_view line)
{
    constexpr std::string_view BLANKS = " \t";
    std::vector<std::string> words;
    for (size_t start = line.find_first_not_of(BLANKS); start != std::string_view::npos;) {
        const size_t end = std::min(line.find_first_of(BLANKS, start), line.size());
        words.emplace_back(line.substr(start, end - start));
        start = line.find_first_not_of(BLANKS, end);
    }
    return words;
}
