// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/control_message.h"

#include "common/text_escape.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <glib.h>
#include <vector>

namespace {

struct verb_rule {
    const char *name;
    request_verb verb;
    bool takes_name, takes_ms; // in that order, after the verb
    const char *wants;         // what its words must be, before the rule for MS
};

constexpr verb_rule VERBS[] = {
    {"plug", request_verb::plug, true, false, "one LED"},
    {"unplug", request_verb::unplug, true, false, "one LED"},
    {"activity", request_verb::activity, true, true, "a device trigger and "},
    {"advance", request_verb::advance, false, true, ""},
};

const verb_rule *rule_of(request_verb verb)
{
    return std::find_if(std::begin(VERBS), std::end(VERBS),
                        [verb](const verb_rule &rule) { return rule.verb == verb; });
}

const verb_rule *rule_named(const std::string &name)
{
    const verb_rule *rule = std::find_if(std::begin(VERBS), std::end(VERBS),
                                         [&name](const verb_rule &r) { return name == r.name; });
    return rule == std::end(VERBS) ? nullptr : rule;
}

control_reading refused(std::string why)
{
    return {std::nullopt, std::move(why)};
}

bool parse_milliseconds(const std::string &text, unsigned long &ms)
{
    char *end = nullptr;
    errno = 0;
    ms = strtoul(text.c_str(), &end, 10);
    return !text.empty() && g_ascii_isdigit(text[0]) && *end == '\0' && errno == 0 &&
           ms <= MAX_REQUEST_MS;
}

// The same outcome whatever the first differing byte: the key's bytes do
// not show in the time of a refusal.
bool same_key(const std::string &given, const std::string &key)
{
    if (given.size() != key.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < key.size(); ++i)
        differ = static_cast<unsigned char>(differ | (given[i] ^ key[i]));
    return differ == 0;
}

// Why `request` is no list of words, one space between each, or empty
// when it is one: a byte a terminal would act on, a NUL that C strings
// would end the request at, or a word left empty, are refused whole.
std::string malformed(const std::string &request)
{
    const auto control = std::find_if(request.begin(), request.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (control != request.end())
        return "a request holds the control character " + quoted(std::string(1, *control));
    if (request.empty() || request.front() == ' ' || request.back() == ' ' ||
        request.find("  ") != std::string::npos)
        return "a request is words with one space between each, not " + quoted(request);
    return "";
}

control_reading read_request(const std::string &request)
{
    if (std::string why = malformed(request); !why.empty())
        return refused(std::move(why));
    char **split = g_strsplit(request.c_str(), " ", -1);
    const std::vector<std::string> words(split, split + g_strv_length(split));
    g_strfreev(split);
    const verb_rule *rule = rule_named(words[0]);
    if (!rule)
        return refused("unknown request " + quoted(request));
    board_request taken{rule->verb, "", 0};
    const size_t count = 1 + size_t{rule->takes_name} + size_t{rule->takes_ms};
    if (words.size() == count && (!rule->takes_ms || parse_milliseconds(words.back(), taken.ms))) {
        if (rule->takes_name)
            taken.name = words[1];
        return {std::move(taken), ""};
    }
    std::string why = std::string(rule->name) + " wants " + rule->wants;
    if (rule->takes_ms)
        why += "MS milliseconds from 0 to " + std::to_string(MAX_REQUEST_MS) + " in digits";
    return refused(why);
}

} // namespace

std::string request_text(const board_request &request)
{
    const verb_rule *rule = rule_of(request.verb);
    std::string text = rule->name;
    if (rule->takes_name)
        text += " " + request.name;
    if (rule->takes_ms)
        text += " " + std::to_string(request.ms);
    return text;
}

control_reading read_control_message(const std::string &kept, size_t length, const std::string &key)
{
    // Anyone on the machine can reach an abstract socket and list its name
    // (/proc/net/unix); the key is known only where the environment of the
    // run's command is.
    const size_t space = kept.find(' ');
    if (space == std::string::npos || !same_key(kept.substr(0, space), key))
        return refused("this board answers its own run alone");
    if (length > MAX_CONTROL_MESSAGE)
        return refused("a request longer than " + std::to_string(MAX_CONTROL_MESSAGE) + " bytes");
    return read_request(kept.substr(space + 1));
}
