// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/trigger_timers.h"

void catch_up(served_board &s)
{
    const usec until = s.clock.now();
    while (run_next_timer(s.state, until)) {
    }
}

trigger_timers::trigger_timers(served_board &s) : served_(s)
{
    if (!s.clock.is_virtual())
        thread_ = std::thread(&trigger_timers::run, this);
}

trigger_timers::~trigger_timers()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> hold(served_.lock);
        stopping_ = true;
    }
    served_.timers_changed.notify_all();
    thread_.join();
}

void trigger_timers::run()
{
    std::unique_lock<std::mutex> hold(served_.lock);
    while (!stopping_) {
        catch_up(served_);
        const std::optional<usec> due = next_timer(served_.state);
        if (due)
            served_.timers_changed.wait_until(hold, served_.clock.when(*due));
        else
            served_.timers_changed.wait(hold);
    }
}
