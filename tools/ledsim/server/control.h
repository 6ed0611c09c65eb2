// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "server/served_board.h"

#include <chrono>
#include <string>

// The environment variable through which `ledsim run` tells its command
// where to send `ledsim plug`, `unplug`, `activity` and `advance` requests.
constexpr const char *CONTROL_VARIABLE = "LEDSIM_CONTROL";

// The board's end: a datagram socket in the abstract namespace, so that
// nothing is left behind however ledsim ends. The variable holds its name
// ("@ledsim-...") and a key of 128 random bits, a word each. Each request
// is one datagram, the key and then the request (read as
// server/control_message.h says), answered with "ok" or the problem; a
// request without the key is refused.
class control_server {
public:
    bool open(std::string &problem);
    ~control_server();

    int fd() const
    {
        return fd_;
    }
    // What the command finds in CONTROL_VARIABLE.
    std::string variable() const;

    // Answers one waiting request, if any; an advance is answered once it
    // has been carried out (see carry_on_advance).
    void serve(served_board &board);
    // While the board's advancing_to is set: carries the advance on a
    // stretch, and tells its client once it is done. False once it is.
    bool carry_on_advance(served_board &board);

private:
    int fd_ = -1;
    std::string address_;
    std::string key_;
    std::string advance_client_; // its sockaddr_un, as it came
    std::chrono::steady_clock::time_point advancing_told_;
};

// The command's end: sends `request` to the board named in the
// environment. Returns 0 when done, else prints why and returns 1.
int control_request(const std::string &request);
