// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <chrono>

// Where the board's time ends: a century, far enough from the end of a
// usec that a trigger's deadline beyond it cannot overflow. `advance` is
// refused past it.
constexpr usec BOARD_TIME_END = usec{100} * 365 * 24 * 3600 * 1000000;

// The served board's time: the machine's monotonic clock since the start,
// or a virtual clock that stands still until `advance` moves it, so that
// tests see the triggers' edges at exact times however busy the machine.
class board_clock {
public:
    explicit board_clock(bool virtual_time = false) : virtual_(virtual_time) {}

    bool is_virtual() const
    {
        return virtual_;
    }
    usec now() const
    {
        return virtual_ ? virtual_now_
                        : std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start_)
                              .count();
    }
    // The machine's time at which the board's time is `t` (real clock).
    std::chrono::steady_clock::time_point when(usec t) const
    {
        return start_ + std::chrono::microseconds(t);
    }
    void advance(usec by)
    {
        virtual_now_ += by;
    }

private:
    bool virtual_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    usec virtual_now_ = 0;
};
