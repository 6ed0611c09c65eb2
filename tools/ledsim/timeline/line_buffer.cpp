// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/line_buffer.h"

// A number already `width` digits or longer goes in whole: with width 3, 7 gives "007" and 1234
// gives "1234".
void line_buffer::add_padded(unsigned long long n, size_t width)
{
    char digits[24];
    const size_t length =
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    if (length < width)
        text_.append(width - length, '0');
    text_.append(digits, length);
}

bool line_buffer::write_to(FILE *out)
{
    // A short write sets the stream's error flag, which ferror reads below.
    fwrite(text_.data(), 1, text_.size(), out);
    text_.clear();
    return fflush(out) == 0 && !ferror(out);
}
