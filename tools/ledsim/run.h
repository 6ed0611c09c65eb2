// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

struct run_options {
    std::string board_path;
    std::string trace_path;
    std::string record_path;
    bool view = false;       // draw the board on standard output while the command runs
    bool web = false;        // serve the board's panel to a browser while the command runs
    std::string web_address; // "ADDRESS:PORT" for --web, empty for loopback on any port
    bool virtual_clock = false;
    char **command = nullptr;
};

// `ledsim run`: serves the board at /sys/class/leds in a private
// namespace, runs the command there and returns its exit status (128 +
// signal when killed), or 125 when the board cannot be set up.
int run_on_board(const run_options &options);
