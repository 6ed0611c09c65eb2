// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Feeds ledhost's command parser any script or command-line words, and its
// escaping any text: whatever comes in, a command that is taken is one the
// plug-in may be given, and a message is short, valid UTF-8 and shows no
// control character.
#include "command.h"
#include "common/text_escape.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <string>
#include <vector>

namespace {

// The longest message line: a file name, a line number, the list of LED
// names and a quoted word of 64 bytes, each as \xNN at most.
constexpr size_t LONGEST_MESSAGE_LINE = 1024;
// 20 bad lines named, one line that counts the rest.
constexpr size_t MOST_MESSAGE_LINES = 21;

[[noreturn]] void fail(const char *what, const std::string &text)
{
    std::fprintf(stderr, "%s: %s\n", what, escaped(text, 200).c_str());
    std::abort();
}

bool is_valid_utf8(const std::string &text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// Shown text: valid UTF-8 without control characters; `newlines` lets '\n'
// through, between the lines of a message.
void check_shown(const std::string &text, bool newlines, const char *what)
{
    if (!is_valid_utf8(text))
        fail(what, text);
    for (const char *c = text.c_str(); *c; c = next_character(c)) {
        const gunichar character = g_utf8_get_char(c);
        if (g_unichar_iscntrl(character) && !(newlines && character == '\n'))
            fail(what, text);
    }
    if (text.find('\0') != std::string::npos)
        fail(what, text);
}

void check_command(const command &c)
{
    if (c.led < 0 || c.led > 22 || c.colour < 0 || c.colour > 9)
        fail("an argument out of the host's range", c.trigger);
    if (c.brightness && *c.brightness > 255)
        fail("a brightness above 255", "");
    if (c.milliseconds > 3600000)
        fail("a wait over an hour", "");
    if (c.what != verb::trigger)
        return;
    if (c.trigger.empty() || !is_valid_utf8(c.trigger))
        fail("a trigger name the kernel could never offer", c.trigger);
    for (const char *p = c.trigger.c_str(); *p; p = next_character(p)) {
        if (!g_unichar_isgraph(g_utf8_get_char(p)))
            fail("a trigger name the kernel could never offer", c.trigger);
    }
    if (c.trigger.find('\0') != std::string::npos)
        fail("a trigger name cut short", c.trigger);
}

void check_message(const std::string &message)
{
    check_shown(message, true, "a message with a control character or invalid UTF-8");
    size_t lines = 0;
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        if (end - start > LONGEST_MESSAGE_LINE)
            fail("a message line too long", message.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    if (lines > MOST_MESSAGE_LINES)
        fail("a message of too many lines", message);
}

std::vector<std::string> split_words(const std::string &text)
{
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    words.push_back(text.substr(start));
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses: a script, or command-line words one a line.
    const bool script = data[0] & 1;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);

    check_shown(escaped(text), false, "escaped text with a control character or invalid UTF-8");
    if (!is_valid_utf8(valid_utf8(text)))
        fail("invalid UTF-8 for JSON", text);

    try {
        const auto commands =
            script ? parse_script(text, "fuzz.led") : parse_words(split_words(text));
        for (const command &c : commands)
            check_command(c);
    } catch (const input_error &e) {
        check_message(e.what());
    }
    return 0;
}
