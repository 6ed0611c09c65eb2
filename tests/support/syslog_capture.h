// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// The test executable defines the C library's syslog entry points, so every
// message the plug-in logs lands here, in order.
struct log_line {
    int priority; // the whole argument, facility bits included
    std::string text;
    bool operator==(const log_line &other) const
    {
        return priority == other.priority && text == other.text;
    }
};

std::vector<log_line> &logged();
std::string to_string(const std::vector<log_line> &lines);

// The calls that configure the log (openlog, closelog, setlogmask), which
// belong to the host: they are recorded here and do nothing.
std::vector<std::string> &log_configuration_calls();
