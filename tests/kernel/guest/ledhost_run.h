// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <functional>
#include <string>
#include <vector>

// One run of the host tool: it loads the plug-in, calls plugin_init, the
// commands and plugin_exit, and prints each call with its result.
struct ledhost_run {
    int exit_status; // -1 when it did not exit normally
    std::vector<std::string> output;

    bool printed(const std::string &line) const;
};

// `commands` in the tool's words, such as "set 1 0, brightness 40".
ledhost_run run_ledhost(const std::string &commands);
// The same, calling `at_line` as soon as the tool has printed `line`; the
// commands give it time with a "wait" after the call that prints it.
ledhost_run run_ledhost(const std::string &commands, const std::string &line,
                        const std::function<void()> &at_line);
