// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Input that cannot be taken; the message names the offending word.
struct input_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class verb { set, trigger, network, brightness, panel, wait };

// One command, checked and ready to hand to the plug-in.
struct command {
    verb what = verb::panel;
    int led = 0;    // host identifier, 0 to 22
    int colour = 0; // colour code, 0 to 9
    std::string trigger;
    bool network_on = false;
    std::optional<unsigned> brightness; // none: read it
    unsigned milliseconds = 0;
};

constexpr int RECORDS = 21;

// The plug-in's LED names, by record number.
extern const char *const record_names[RECORDS];

// Commands from command-line words, separated by "," (alone or ending a word).
// A word with a NUL byte, a control character or invalid UTF-8 is refused.
std::vector<command> parse_words(const std::vector<std::string> &words);

// Commands from a script: one command per line, "#" to the end of a line is a
// comment. Every line is checked; the error lists the first bad lines by
// `source` and number (a line longer than 4096 bytes is one of them) and
// counts the rest.
std::vector<command> parse_script(const std::string &text, const std::string &source);
