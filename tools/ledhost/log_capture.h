// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// ledhost defines the C library's syslog entry points (exported for the
// plug-in by log_capture.list): every message the plug-in logs is kept here,
// then passed on to the C library's own syslog.
struct log_message {
    int priority; // LOG_ERR, LOG_INFO, ...
    std::string text;
};

// The messages logged since the last call, in order.
std::vector<log_message> take_log_messages();

// "err", "info", ...: the priority as syslog names it.
const char *priority_name(int priority);
