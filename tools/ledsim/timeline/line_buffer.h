// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

// Lines of a timeline file gathered in one buffer, numbers formatted with
// std::to_chars, and written out in large writes: a line costs a few
// copies, not a printf and a system call.
class line_buffer {
public:
    void add(std::string_view text)
    {
        text_.append(text);
    }
    void add(char c)
    {
        text_.push_back(c);
    }
    template <typename Integer> void add_number(Integer n)
    {
        static_assert(std::is_integral_v<Integer>);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        text_.append(digits, end);
    }
    // `n` with leading zeros to `width` digits.
    void add_padded(unsigned long long n, size_t width);

    size_t size() const
    {
        return text_.size();
    }
    std::string_view text() const
    {
        return text_;
    }
    void clear()
    {
        text_.clear();
    }
    // Writes all that is gathered to `out` at once and empties the buffer;
    // false, errno set, once anything written to `out` failed.
    bool write_to(FILE *out);

private:
    std::string text_;
};
