// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "server/served_board.h"

#include <thread>

// Runs the board towards its clock's time: the trigger timers due by then,
// in order, each edge at the time it fell due, for a short stretch of the
// machine's time, so that whoever waits for the lock waits a bounded time;
// what is left is the timer thread's.
// On the machine's clock, edges that fell far behind run late, as a loaded
// kernel runs them. Returns whether edges are still due. The caller holds
// the board's lock.
bool catch_up(served_board &s);

// After a request that may have set a timer: wakes the timer thread if the
// next timer now falls due before it would wake. The caller holds the lock.
void timers_may_have_moved(served_board &s);

// Called without the lock after a stretch that did not finish: leaves
// the lock free for a while, and until a file request that waits for it
// has been served, for a bounded time.
void let_requests_in(served_board &s);

// With a virtual clock and an advance under way: runs it on for a bounded
// stretch; true once the board's time has reached its end. The caller
// holds the lock.
bool advance_some(served_board &s);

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
