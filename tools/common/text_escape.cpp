// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/text_escape.h"

#include <glib.h>

namespace {

// Turns arbitrary bytes into text that can be shown or stored as UTF-8. walk_utf8 splits the input
// into valid characters and stray bytes, and the callbacks of escaped and valid_utf8 decide what
// each becomes. quoted is escaped with this limit and quotes around it.
constexpr size_t QUOTED_LIMIT = 64;

std::string byte_escape(unsigned char byte)
{
    char text[8];
    g_snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

std::string character_escape(gunichar c)
{
    switch (c) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    case '\\':
        return "\\\\";
    case '"':
        return "\\\"";
    default:
        break;
    }
    char text[16];
    if (c < 0x80)
        g_snprintf(text, sizeof text, "\\x%02x", c);
    else
        g_snprintf(text, sizeof text, c <= 0xffff ? "\\u%04x" : "\\U%08x", c);
    return text;
}

// Calls `valid(start, length, c)` for each UTF-8 character and
// `invalid(byte)` for each byte that starts none, up to `limit` bytes.
// Returns whether the text was cut.
template <typename on_valid, typename on_invalid>
bool walk_utf8(std::string_view text, size_t limit, on_valid valid, on_invalid invalid)
{
    size_t at = 0;
    while (at < text.size()) {
        // Tested where a character starts, so one that begins below the limit is kept whole even
        // if it ends past it. Text of exactly `limit` bytes is not cut.
        if (at >= limit)
            return true;
        const char *start = text.data() + at;
        const auto rest = static_cast<gssize>(text.size() - at);
        // GLib takes a NUL byte for the end of the text.
        const gunichar c = *start ? g_utf8_get_char_validated(start, rest) : G_MAXUINT32;
        // GLib reports invalid and incomplete sequences as (gunichar)-1 and -2, both above the
        // last code point. Stepping a single byte lets a valid character right after a bad byte
        // still be found.
        if (c >= 0x110000) {
            invalid(static_cast<unsigned char>(*start));
            ++at;
            continue;
        }
        const auto length = static_cast<size_t>(next_character(start) - start);
        valid(start, length, c);
        at += length;
    }
    return false;
}

} // namespace

std::string escaped(std::string_view text, size_t limit)
{
    std::string shown;
    const bool cut = walk_utf8(
        text, limit,
        [&](const char *start, size_t length, gunichar c) {
            // The backslash is escaped too, so that a literal \x41 in the input differs from an
            // escape made here.
            if (c == '\\' || c == '"' || !g_unichar_isprint(c))
                shown += character_escape(c);
            else
                shown.append(start, length);
        },
        [&](unsigned char byte) { shown += byte_escape(byte); });
    return cut ? shown + "..." : shown;
}

std::string valid_utf8(std::string_view text)
{
    std::string valid;
    walk_utf8(
        text, std::string_view::npos,
        [&](const char *start, size_t length, gunichar) { valid.append(start, length); },
        [&](unsigned char byte) { valid += byte_escape(byte); });
    return valid;
}

std::string quoted(std::string_view word)
{
    return "\"" + escaped(word, QUOTED_LIMIT) + "\"";
}

const char *next_character(const char *c)
{
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. At a
    // terminating NUL this would step past the end, so loops test *c first.
    return c + g_utf8_skip[static_cast<unsigned char>(*c)];
}
