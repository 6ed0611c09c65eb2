// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/trace_reader.h"

#include "common/input_file.h"
#include "common/text_escape.h"
#include "timeline/trace_writer.h"
#include "timeline/words.h"

#include <functional>
#include <glib.h>
#include <unordered_map>

namespace {

// Turns a trace's lines into changes of what the LEDs show. `read_timeline` opens the input and
// tells the format by the first line, `trace_parser` checks each line's time and kind and makes a
// `shown` of each "shows" line, and a callback takes them in file order. Names become indexes into
// the caller's `timeline`, filled before the callback runs. Reading stops at the first bad line,
// with `problem` set.
constexpr const char *CAUSES[] = {"board", "write", "kernel"};
// A trace's times have 6 decimals; 12 digits of seconds are 31,000 years,
// so that every time is exact in microseconds.
constexpr size_t MAX_SECOND_DIGITS = 12;
constexpr size_t MAX_DECIMALS = 6;

bool is_cause(const std::string &word)
{
    for (const char *cause : CAUSES) {
        if (word == cause)
            return true;
    }
    return false;
}

bool all_digits(const std::string &text, size_t from, size_t to)
{
    // An empty range is no number, which is how `read_seconds` refuses "12." and ".5".
    if (from >= to)
        return false;
    for (size_t i = from; i < to; ++i) {
        if (!g_ascii_isdigit(text[i]))
            return false;
    }
    return true;
}

bool read_number(const std::string &text, unsigned long &value)
{
    guint64 number;
    // The digit check keeps out signs and empty text; the conversion then refuses what is above
    // G_MAXULONG. `value` is set only on success.
    if (!all_digits(text, 0, text.size()) ||
        !g_ascii_string_to_unsigned(text.c_str(), 10, 0, G_MAXULONG, &number, nullptr))
        return false;
    value = number;
    return true;
}

// Decimal seconds as the writer writes them, "12" or "12.000250": no sign,
// exponent, hexadecimal or infinity.
bool read_seconds(const std::string &text, long long &at_us)
{
    const size_t point = text.find('.');
    const size_t whole = point == std::string::npos ? text.size() : point;
    if (whole > MAX_SECOND_DIGITS || !all_digits(text, 0, whole))
        return false;
    if (point != std::string::npos &&
        (text.size() - point - 1 > MAX_DECIMALS || !all_digits(text, point + 1, text.size())))
        return false;
    // At most 12 digits times 1,000,000 stays below 10^18, so this cannot overflow a long long.
    at_us = g_ascii_strtoll(text.substr(0, whole).c_str(), nullptr, 10) * G_USEC_PER_SEC;
    long long scale = G_USEC_PER_SEC;
    // Each decimal is worth a tenth of the one before, so missing ones count as zeros: "12.00025"
    // adds 2 * 100 and 5 * 10 to 12,000,000, giving 12,000,250. Without a point the loop starts
    // past the end and adds nothing.
    for (size_t i = whole + 1; i < text.size(); ++i) {
        scale /= 10;
        at_us += (text[i] - '0') * scale;
    }
    return true;
}

bool read_value(const std::string &text, level &value)
{
    const size_t slash = text.find('/');
    // A maximum of 0 is refused. `value` may be half filled on failure, so it must then be
    // dropped.
    return slash != std::string::npos && read_number(text.substr(0, slash), value.brightness) &&
           read_number(text.substr(slash + 1), value.max) && value.max > 0;
}

class trace_parser {
public:
    trace_parser(const char *path, timeline &t, const std::function<void(const shown &)> &each)
        : path_(path), t_(t), each_(each)
    {
    }

    // One line after the header, or the first line of a trace of the first
    // format.
    bool line(const std::string &text, size_t number, bool explicit_kinds, std::string &problem)
    {
        auto fail = [&](const std::string &what) {
            problem = escaped(path_) + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        if (text.find('\0') != std::string::npos)
            return fail("a NUL byte; a trace is text");
        const std::vector<std::string> words = words_of(text);
        // A blank line has no words; its empty time fails below, so blank lines are errors.
        const std::string time = words.empty() ? "" : words[0];
        long long at_us = 0;
        if (!read_seconds(time, at_us))
            return fail("\"" + escaped(time, 40) +
                        "\" is not the board's time in seconds (as \"12.000250\")");
        // Equal times pass, as several lines may share a microsecond.
        if (at_us < last_us_)
            return fail("the time goes back, to " + time + " s after " + seconds(last_us_) + " s");
        last_us_ = at_us;
        // The first format told a "shows" line by its third word (a write
        // line's third word is its quoted bytes, an event's an LED).
        const size_t kind = explicit_kinds ? 1 : 2;
        // With the header, any lowercase word is accepted as a kind, so a kind unknown here is
        // skipped rather than refused.
        if (words.size() < 2 || (explicit_kinds && !is_kind(words[1])))
            return fail("no kind of line after the time (\"shows\", \"write\", \"unplug\", ...)");
        // Skipped lines have still had their time checked, and later times are held against it.
        if (words.size() <= kind || words[kind] != "shows")
            return true;
        // Only words 1 and 2 swap places between the formats; from the brightness on, both have
        // the same seven-word layout.
        const size_t name = explicit_kinds ? 2 : 1;
        shown change;
        change.at_us = at_us;
        if (words.size() != 7 || !read_value(words[3], change.value) || words[5] != "by" ||
            !is_cause(words[6]))
            return fail(explicit_kinds
                            ? "not “SECONDS shows NAME BRIGHTNESS/MAX TRIGGER by CAUSE”"
                            : "not “SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE”");
        // Names are entered only once the whole line has passed, so a malformed line adds none.
        change.led = index_of(words[name], leds_, t_.leds);
        // Index 0 is the empty name `timeline::triggers` starts with, so named triggers count from
        // 1.
        change.trigger = words[4] == "none" ? 0 : index_of(words[4], triggers_, t_.triggers);
        each_(change);
        return true;
    }

private:
    static bool is_kind(const std::string &word)
    {
        if (word.empty())
            return false;
        for (const char c : word) {
            if (!g_ascii_islower(c))
                return false;
        }
        return true;
    }

    static std::string seconds(long long at_us)
    {
        char text[32];
        snprintf(text, sizeof text, "%lld.%06lld", at_us / G_USEC_PER_SEC, at_us % G_USEC_PER_SEC);
        return text;
    }

    static uint32_t index_of(const std::string &name,
                             std::unordered_map<std::string, uint32_t> &map,
                             std::vector<std::string> &names)
    {
        // The size before the push is the index the new name will get: the third distinct name
        // gets 2. A known name keeps its first index, and the map and vector must grow together.
        const auto [found, added] = map.emplace(name, static_cast<uint32_t>(names.size()));
        if (added)
            names.push_back(name);
        return found->second;
    }

    std::string path_;
    timeline &t_;
    // Held by reference: the function must outlive the parser.
    const std::function<void(const shown &)> &each_;
    long long last_us_ = 0;
    std::unordered_map<std::string, uint32_t> leds_, triggers_;
};

} // namespace

bool read_timeline(const char *path, timeline &t, std::string &problem)
{
    // The other overload resets `t` before the first change arrives, so the list holds this trace
    // only.
    return read_timeline(
        path, t, [&t](const shown &change) { t.changes.push_back(change); }, problem);
}

bool read_timeline(const char *path, timeline &t, const std::function<void(const shown &)> &each,
                   std::string &problem)
{
    // The parser's maps start empty, so names left over in `t` would no longer match them.
    t = timeline{};
    input_lines lines(path);
    bool any_shown = false;
    // A named std::function, because the parser keeps a reference to it; a lambda passed directly
    // would make a temporary that is gone after the constructor.
    const std::function<void(const shown &)> counted = [&](const shown &change) {
        any_shown = true;
        each(change);
    };
    trace_parser parser(path, t, counted);
    std::string line;
    bool explicit_kinds = false;
    while (lines.next(line, problem)) {
        // The header counts on the first line only; further down, the same text fails for want of
        // a time.
        if (lines.number() == 1 && line == TRACE_HEADER) {
            explicit_kinds = true;
            continue;
        }
        if (!parser.line(line, lines.number(), explicit_kinds, problem))
            return false;
    }
    // The loop ends both at the end of the input and on a read error; `problem` tells which.
    if (!problem.empty())
        return false;
    if (!any_shown) {
        problem = escaped(path) + ": no line says what an LED shows";
        return false;
    }
    return true;
}
