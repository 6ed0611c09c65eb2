// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// One LED's timeline in one recording cut into spans as its changes are
// read, by the rules of docs/recordings.md ("How recordings are compared"),
// rules 1 to 8: what recording_diff.cpp walks.

#include "timeline/recording.h"
#include "timeline/recording_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

constexpr uint32_t NO_TRIGGER = 0; // recording::triggers[0] is "none"
constexpr uint32_t DARK = 0;

// What one LED shows from a moment on: every change of a recording at one
// millisecond taken together.
struct point {
    long long at_ms = 0;
    uint32_t colour = DARK;
    uint32_t trigger = NO_TRIGGER;
    bool edge = false; // a kernel's change under a trigger
    int line = 0;      // 0: the dark start every LED has
};
// A span of what an LED showed: a steady colour, or a blink or double flash
// that keeps its colour, period and times on throughout.
struct span {
    long long from_ms = 0;
    int line = 0;
    uint32_t trigger = NO_TRIGGER;
    uint32_t colour = DARK; // the colour shown, or blinked in
    bool blinks = false;
    long long period_ms = 0;
    long long on_ms = 0;
    long long first_rise_ms = 0; // the phase, compared only when exact
    // A double flash's second flash, after the first's rise; 0: one flash.
    long long second_rise_ms = 0, second_on_ms = 0;
    // A moment of a change in progress, left out where the other
    // recording has nothing for it; with `joins_next` the change after it
    // starts with it.
    bool passing = false, joins_next = false;
    // A colour a lamp's channels pass through as it is written: never a
    // showing of its own, in either recording.
    bool written = false;
};
class tolerance {
public:
    explicit tolerance(const diff_options &o) : ms_(o.tolerance_ms), percent_(o.period_percent) {}

    bool same_time(long long a, long long b) const
    {
        return std::llabs(a - b) <= ms_;
    }
    long long ms() const
    {
        return ms_;
    }
    // How far a duration of a blink may be off: its share of the expected
    // one, at least a millisecond (the recording's resolution), plus
    // `sampling_ms` where its ends were sampled; never more than the
    // tolerance, and nothing when exact.
    long long of_duration(long long expected, long long sampling_ms) const
    {
        return std::min(ms_, std::max(1LL, expected * percent_ / 100) + sampling_ms);
    }
    bool same_duration(long long expected, long long actual, long long sampling_ms) const
    {
        return std::llabs(expected - actual) <= of_duration(expected, sampling_ms);
    }

private:
    long long ms_;
    long long percent_;
};
// One sample period of a sampled recording, 0 for one made on the board.
long long sample_ms(const recording &r);

// The interval `j` of a blink's period: on, off (one flash); on, to the
// second rise, on, to the next period (a double flash).
struct beat {
    size_t intervals = 0;
    std::array<long long, 4> ms{};
};
class span_finder;

// The spans of one LED in one recording, given its changes one by one,
// each marked where it is a moment of a change in progress
// (docs/recordings.md). Keeps the spans of about two tolerances (or
// moments) and those of a blink in progress.
class led_spans {
public:
    led_spans(const tolerance &t, long long sample_ms);
    ~led_spans();
    led_spans(const led_spans &) = delete;
    led_spans &operator=(const led_spans &) = delete;

    void add(const recorded_change &c);

    // The recording has been read up to `now_ms`.
    void advance(long long now_ms);

    void finish(long long end_ms);

    std::vector<span> &spans()
    {
        return spans_;
    }
    size_t size() const
    {
        return spans_.size();
    }
    // Spans [0, settled()) are as they stay, marks and all.
    size_t settled() const
    {
        return settled_;
    }
    bool finished() const
    {
        return finished_;
    }
    // Spans before `k` are compared and no longer needed but as the span
    // before the others.
    void compared(size_t k);
    size_t dropped() const
    {
        return dropped_;
    }
    // Nothing more is compared: what comes is not kept.
    void forget();

private:
    // Span `k` is settled when what follows it, as far as its marks look,
    // has been seen: the span after it, and two tolerances (or moments) of
    // time; a blink when it has ended.
    void mark_settled();

    // How long span `k` lasts; at least as long as this, if it is the last.
    long long lasts(size_t k) const;

    void mark_passing(size_t i);

    bool is_steady_colour(size_t k) const;

    // Dark as the kernel turns an LED off when its trigger goes: where a
    // write after it starts from.
    bool turned_off(size_t k) const;

    // Whether span `i` is a colour between two others that a lamp's
    // channels, written one after another, pass through: steady colours,
    // no trigger, in a run of such moments lasting less than a moment,
    // each channel that of the colour before the run or that after.
    bool in_between(size_t i) const;

    const tolerance &t_;
    long long moment_, window_;
    std::unique_ptr<span_finder> finder_;
    std::vector<span> &spans_;
    point building_; // every LED starts dark
    bool given_ = false;
    long long now_ms_ = 0;
    bool finished_ = false, forgotten_ = false;
    size_t settled_ = 0, dropped_ = 0;
};
