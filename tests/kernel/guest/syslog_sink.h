// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// The guest has no syslog daemon: this socket at /dev/log takes its place,
// so that the messages the plug-in logs can be checked.
class syslog_sink {
public:
    syslog_sink();
    ~syslog_sink();
    syslog_sink(const syslog_sink &) = delete;
    syslog_sink &operator=(const syslog_sink &) = delete;

    // The messages received since the last call, without their header.
    std::vector<std::string> take();

private:
    int fd;
};
