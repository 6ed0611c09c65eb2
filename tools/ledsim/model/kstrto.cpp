// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/kstrto.h"

#include <cerrno>
#include <climits>

namespace {

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // 99 is not below any radix fix_radix picks (8, 10 or 16), so the digit test in
    // parse_magnitude ends the scan here.
    return 99;
}

// The kernel's _parse_integer_fixup_radix.
unsigned fix_radix(std::string_view &text, unsigned base)
{
    // The prefix counts only with a hex digit after it: "0xg" in base 0 is taken as octal, stops
    // at the 'x' and gives -EINVAL.
    const bool hex_prefix =
        text.size() >= 3 && text[0] == '0' && (text[1] | 0x20) == 'x' && digit_value(text[2]) < 16;
    if (base == 0)
        base = hex_prefix ? 16 : !text.empty() && text[0] == '0' ? 8 : 10;
    if (base == 16 && hex_prefix)
        text.remove_prefix(2);
    return base;
}

// The kernel's _kstrtoull: what follows the sign.
int parse_magnitude(std::string_view text, unsigned base, unsigned long &value)
{
    base = fix_radix(text, base);
    size_t i = 0;
    value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned long>(digit_value(text[i]));
        if (digit >= base)
            break;
        // Tested by division before the multiply, which could wrap. The scan goes on to the last
        // digit, so too large a number gives -ERANGE even with junk behind it.
        if (value > (ULONG_MAX - digit) / base)
            overflow = true;
        value = value * base + digit;
    }
    // No digit at all: empty text, a lone sign, or a second sign as in "-+5".
    if (i == 0)
        return -EINVAL;
    if (overflow)
        return -ERANGE;
    if (i < text.size() && text[i] == '\n')
        ++i;
    return i == text.size() || text[i] == '\0' ? 0 : -EINVAL;
}

} // namespace

int kernel_strtoul(std::string_view text, unsigned base, unsigned long &value)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    return parse_magnitude(text, base, value);
}

int kernel_strtos32(std::string_view text, long &value)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    unsigned long magnitude;
    // A '+' may stand where the sign does, not after a '-'.
    const int error =
        negative ? parse_magnitude(text, 10, magnitude) : kernel_strtoul(text, 10, magnitude);
    if (error)
        return error;
    // The negative range reaches one further: "-2147483648" passes, "2147483648" gives -ERANGE.
    if (magnitude > (negative ? 2147483648UL : 2147483647UL))
        return -ERANGE;
    // Set only on success, whereas parse_magnitude overwrites its result even when it fails.
    value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
    return 0;
}

bool sysfs_equal(std::string_view written, std::string_view name)
{
    // The cut at the NUL comes first, so that a newline just before it is the last character and
    // is dropped.
    written = written.substr(0, written.find('\0'));
    if (!written.empty() && written.back() == '\n')
        written.remove_suffix(1);
    return written == name;
}
