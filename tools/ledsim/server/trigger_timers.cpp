// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/trigger_timers.h"

#include <chrono>

namespace {

// The longest the board's lock is held for edges at a time, and how long
// the timer thread leaves it free after a stretch that did not finish.
constexpr auto MOST_EDGE_TIME = std::chrono::milliseconds(2);
constexpr auto LOCK_FREE_TIME = std::chrono::microseconds(200);
// Edges more than this behind the machine's clock run late, at this lag:
// a board with more edges than the machine can run slows its blinking down
// as a loaded kernel does, instead of falling further behind for ever.
constexpr usec MOST_LAG = 50000;
constexpr size_t EDGES_BETWEEN_CLOCK_READS = 64;

// Runs edges due by `until` for MOST_EDGE_TIME at most; true when some
// are still due.
bool run_edges(board &b, usec until)
{
    const auto stop = std::chrono::steady_clock::now() + MOST_EDGE_TIME;
    for (;;) {
        for (size_t i = 0; i < EDGES_BETWEEN_CLOCK_READS; ++i) {
            if (!run_next_timer(b, until))
                return false;
        }
        if (std::chrono::steady_clock::now() >= stop)
            return true;
    }
}

} // namespace

bool catch_up(served_board &s)
{
    const usec until = s.clock.now();
    if (!s.clock.is_virtual() && until - MOST_LAG > s.state.now)
        s.state.now = until - MOST_LAG;
    return run_edges(s.state, until);
}

void timers_may_have_moved(served_board &s)
{
    const std::optional<usec> due = next_timer(s.state);
    if (due && (!s.timers_wake_at || *due < *s.timers_wake_at))
        s.timers_changed.notify_all();
}

bool advance_some(served_board &s)
{
    const usec to = *s.advancing_to;
    const bool more = run_edges(s.state, to);
    s.clock.advance((more ? s.state.now : to) - s.clock.now());
    if (!more)
        s.advancing_to.reset();
    return !more;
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
        if (catch_up(served_)) {
            hold.unlock();
            std::this_thread::sleep_for(LOCK_FREE_TIME);
            hold.lock();
            continue;
        }
        served_.timers_wake_at = next_timer(served_.state);
        if (served_.timers_wake_at)
            served_.timers_changed.wait_until(hold, served_.clock.when(*served_.timers_wake_at));
        else
            served_.timers_changed.wait(hold);
        served_.timers_wake_at.reset();
    }
}
