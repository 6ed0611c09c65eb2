// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/trace_reader.h"

#include "common/input_file.h"

#include <glib.h>
#include <unordered_map>

namespace {

constexpr const char *CAUSES[] = {"board", "write", "kernel"};

bool is_cause(const std::string &word)
{
    for (const char *cause : CAUSES) {
        if (word == cause)
            return true;
    }
    return false;
}

bool read_number(const std::string &text, unsigned long &value)
{
    guint64 number;
    if (!g_ascii_string_to_unsigned(text.c_str(), 10, 0, G_MAXULONG, &number, nullptr))
        return false;
    value = number;
    return true;
}

bool read_seconds(const std::string &text, double &seconds)
{
    char *end = nullptr;
    seconds = g_ascii_strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && seconds >= 0;
}

bool read_value(const std::string &text, level &value)
{
    const size_t slash = text.find('/');
    return slash != std::string::npos && read_number(text.substr(0, slash), value.brightness) &&
           read_number(text.substr(slash + 1), value.max) && value.max > 0;
}

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t end = line.find(' ', start);
        words.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return words;
}

} // namespace

bool read_timeline(const char *path, timeline &t, std::string &problem)
{
    std::string text;
    if (!read_input_file(path, text, problem))
        return false;
    std::unordered_map<std::string, size_t> index;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> words = words_of(text.substr(start, end - start));
        start = end + 1;
        // A write line's third word is its quoted bytes, an event's an LED.
        if (words.size() < 3 || words[2] != "shows")
            continue;
        shown change;
        if (words.size() != 7 || !read_seconds(words[0], change.seconds) ||
            !read_value(words[3], change.value) || words[5] != "by" || !is_cause(words[6])) {
            problem = std::string(path) + ":" + std::to_string(number) +
                      ": not “SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE”";
            return false;
        }
        const auto [found, added] = index.emplace(words[1], t.leds.size());
        if (added)
            t.leds.push_back(words[1]);
        change.led = found->second;
        change.trigger = words[4] == "none" ? "" : words[4];
        t.changes.push_back(change);
    }
    if (t.changes.empty()) {
        problem = std::string(path) + ": no line says what an LED shows";
        return false;
    }
    return true;
}
