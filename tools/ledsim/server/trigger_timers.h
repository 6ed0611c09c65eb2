// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "server/served_board.h"

#include <thread>

// Runs the board up to its clock's time: every trigger timer due by then,
// in order, each edge traced as the kernel's at the time it fell due.
// The caller holds the board's lock.
void catch_up(served_board &s);

// Runs the trigger timers on the machine's clock while it lives, in a
// thread of its own; with a virtual clock it does nothing (time moves only
// when advanced).
class trigger_timers {
public:
    explicit trigger_timers(served_board &s);
    ~trigger_timers();
    trigger_timers(const trigger_timers &) = delete;
    trigger_timers &operator=(const trigger_timers &) = delete;

private:
    void run();

    served_board &served_;
    bool stopping_ = false;
    std::thread thread_;
};
