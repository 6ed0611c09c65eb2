// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/trigger_timers.h"

#include <chrono>

namespace {

// The longest the board's lock is held for edges at a time, by the timer
// thread or an advance and by a request (which leaves the rest to the
// timer thread, so that a board with more edges than the machine can run
// does not slow every read and write to the pace of a long stretch), and
// how long the timer thread leaves the lock free after a stretch that did
// not finish.
constexpr auto MOST_EDGE_TIME = std::chrono::milliseconds(2);
constexpr auto MOST_REQUEST_EDGE_TIME = std::chrono::microseconds(200);
constexpr auto LOCK_FREE_TIME = std::chrono::microseconds(200);
// How long a request that waits for the lock is let in before the next
// stretch, at most: a mutex is not fair, and the one who let it go would
// take it again before a loaded machine wakes the request.
constexpr auto MOST_HANDOVER_TIME = std::chrono::milliseconds(20);
// Edges more than this behind the machine's clock run late, at this lag:
// a board with more edges than the machine can run slows its blinking down
// as a loaded kernel does, instead of falling further behind for ever.
constexpr usec MOST_LAG = 50000;
constexpr size_t EDGES_BETWEEN_CLOCK_READS = 64;

// Runs edges due by `until` for `most` at most, and no longer once
// `yield` says someone else waits; true when some are still due.
template <typename Yield>
bool run_edges(board &b, usec until, std::chrono::microseconds most, Yield yield)
{
    const auto stop = std::chrono::steady_clock::now() + most;
    for (;;) {
        for (size_t i = 0; i < EDGES_BETWEEN_CLOCK_READS; ++i) {
            if (!run_next_timer(b, until))
                return false;
        }
        if (yield() || std::chrono::steady_clock::now() >= stop)
            return true;
    }
}

bool run_edges(board &b, usec until, std::chrono::microseconds most)
{
    return run_edges(b, until, most, [] { return false; });
}

// The time edges run to now, the board's own clock moved on past edges
// that fell far behind.
usec time_to_catch_up(served_board &s)
{
    const usec until = s.clock.now();
    if (!s.clock.is_virtual() && until - MOST_LAG > s.state.now)
        s.state.now = until - MOST_LAG;
    return until;
}

} // namespace

bool catch_up(served_board &s)
{
    const bool more = run_edges(s.state, time_to_catch_up(s), MOST_REQUEST_EDGE_TIME);
    s.writes.flush();
    return more;
}

void timers_may_have_moved(served_board &s)
{
    const std::optional<usec> due = next_timer(s.state);
    if (due && (!s.timers_wake_at || *due < *s.timers_wake_at))
        s.timers_changed.notify_all();
}

void let_requests_in(served_board &s)
{
    const auto give_up = std::chrono::steady_clock::now() + MOST_HANDOVER_TIME;
    do
        std::this_thread::sleep_for(LOCK_FREE_TIME);
    while (s.request_waiting && std::chrono::steady_clock::now() < give_up);
}

bool advance_some(served_board &s)
{
    const usec to = *s.advancing_to;
    const bool more =
        run_edges(s.state, to, MOST_EDGE_TIME, [&s] { return s.request_waiting.load(); });
    s.writes.flush();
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
        // A file system request that waits meanwhile is served first.
        const usec until = time_to_catch_up(served_);
        const bool more = run_edges(served_.state, until, MOST_EDGE_TIME,
                                    [this] { return served_.request_waiting.load(); });
        served_.writes.flush();
        if (more) {
            hold.unlock();
            let_requests_in(served_);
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
