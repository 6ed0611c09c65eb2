// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct web_server;

// The board's panel in a browser while a command runs (`ledsim run
// --web`): a page, served over HTTP on GLib's default main context, that
// shows each lamp where the board places it, in the colour it shows, fed
// over a WebSocket from the model's change stream. Read-only; only a
// request for this run's address with its token is answered (web_guard.h).
class web_view {
public:
    // `lock` guards `b`; `now` gives the board's time, read on the main
    // loop, which moves only when advanced on a `virtual_clock`. `listen` is
    // "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6), or empty for 127.0.0.1 on
    // a port the kernel picks.
    web_view(board &b, std::mutex &lock, std::function<usec()> now, bool virtual_clock,
             std::string title, std::string listen);
    ~web_view();
    web_view(const web_view &) = delete;
    web_view &operator=(const web_view &) = delete;

    // Makes the page, binds the address, follows the board's changes and
    // says the page's address on standard error. False with `problem`.
    bool start(std::string &problem);
    // The run ended: every page is told so, keeping its last frame, and is
    // given a short while to receive it.
    void finish();

private:
    std::unique_ptr<web_server> server_;
};

// Reads "ADDRESS:PORT" as --web takes it: the IP address of one interface
// (never a name, nor 0.0.0.0, so that the Host every request must give is
// known) and a port, 0 for one the kernel picks. False with `problem`.
bool parse_listen_address(const std::string &text, std::string &address, unsigned &port,
                          std::string &problem);
