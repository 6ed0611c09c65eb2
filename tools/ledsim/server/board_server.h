// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <memory>
#include <mutex>
#include <string>

class trace;
struct board_session;

// A board served at /sys/class/leds in a private mount namespace, with its
// trigger timers and control channel, for one command run on it. Whoever
// runs it follows the board through `model` under `lock`, and may attach
// sources of its own to GLib's default main context, which serves the
// board while the command runs.
class board_server {
public:
    // `requests` is given every write to an LED class file and every
    // control request, in order with the board's changes.
    board_server(bool virtual_clock, trace &requests);
    ~board_server();
    board_server(const board_server &) = delete;
    board_server &operator=(const board_server &) = delete;

    // Reads the board description and checks that FUSE can serve it.
    bool load(const std::string &board_path, std::string &problem);
    // Enters a private /sys, opens the control channel and mounts the
    // board over /sys.
    bool mount(std::string &problem);

    board &model();
    std::mutex &lock();
    usec now() const;

    // Runs `command` on the board (on `command_terminal`, or on ledsim's
    // own with -1) and serves the board until it ends: returns its exit
    // status, 128 + signal when killed, or 125 when it cannot start.
    // Stop requests (SIGTERM, SIGHUP) and interrupts a process sent are
    // passed on to it.
    int run(char **command, int command_terminal);

private:
    std::unique_ptr<board_session> s_;
};
