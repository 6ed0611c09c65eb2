// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/plot_lane.h"

#include <algorithm>
#include <cmath>

// Reduces a time-ordered stream of colour changes to runs of alike pixel columns, with trigger
// texts swapped for small numbers. add credits the outgoing colour with its time, closes the open
// column once a change lands past it, and has end_span judge the span a new colour ends. Closed
// columns wait in recent_ until short spans can no longer reach them, then push merges them into
// runs_. finish must follow the last add, or the waiting columns are missing.
trigger_names::trigger_names() : names_{""}
{
    numbers_.emplace("", 0);
}

uint32_t trigger_names::number_of(const std::string &triggers)
{
    const auto [found, added] = numbers_.emplace(triggers, static_cast<uint32_t>(names_.size()));
    if (added)
        names_.push_back(triggers);
    return found->second;
}

lane::lane(std::string name, double end_seconds, uint32_t columns)
    : name_(std::move(name)), seconds_per_column_(end_seconds / columns), columns_(columns)
{
}

void lane::add(double seconds, uint32_t colour, uint32_t triggers)
{
    const double at = std::floor(seconds / seconds_per_column_);
    // A change exactly at the end stays in the last column: with 100 columns of 0.1 s, 10 s gives
    // 100, cut to 99.
    const auto column = static_cast<uint32_t>(std::clamp(at, 0.0, columns_ - 1.0));
    if (!started_) {
        started_ = true;
        column_ = column;
        since_ = span_from_ = seconds;
        colour_ = colour;
        triggers_ = triggers;
        return;
    }
    if (column > column_) {
        show_until((column_ + 1) * seconds_per_column_);
        close_column();
        if (column > column_ + 1) { // shown whole, unchanged
            // The colour filled a whole column, so its span is not short: no later pair reaches
            // back across it and the waiting columns are final.
            flush();
            push({column_ + 1, colour_, triggers_, false});
        }
        column_ = column;
        since_ = column * seconds_per_column_;
    }
    if (colour != colour_) {
        show_until(seconds);
        end_span(seconds);
        colour_ = colour;
    }
    triggers_ = triggers;
}

void lane::finish()
{
    if (!started_)
        return;
    show_until((column_ + 1) * seconds_per_column_);
    close_column();
    flush();
    if (column_ + 1 < columns_)
        push({column_ + 1, colour_, triggers_, false});
}

void lane::show_until(double seconds)
{
    // A lit colour counts even when shown for no time at all: a flash of
    // two changes in one moment still shows.
    if (colour_ != 0) {
        const auto same = [this](const auto &shown) { return shown.first == colour_; };
        const auto found = std::find_if(lit_.begin(), lit_.end(), same);
        if (found == lit_.end())
            lit_.emplace_back(colour_, seconds - since_);
        else
            found->second += seconds - since_;
    }
    since_ = seconds;
}

void lane::end_span(double seconds)
{
    const bool short_span = seconds - span_from_ < seconds_per_column_;
    // With 0.1 s columns, spans 0.19 to 0.25 and 0.25 to 0.31 are both short: first is 1, so
    // columns 1 and 2 in recent_ and the open column 3 turn busy.
    if (short_span && previous_short_) {
        // Both spans lie in this column and the two before it at most.
        const double first = std::floor(previous_from_ / seconds_per_column_);
        busy_ = true;
        for (column_shown &c : recent_)
            c.busy = c.busy || c.column >= first;
    }
    previous_short_ = short_span;
    previous_from_ = span_from_;
    span_from_ = seconds;
}

void lane::close_column()
{
    uint32_t shown = 0;
    // Below zero, so that a colour lit for no time still beats off; on a tie the colour lit first
    // stays.
    double longest = -1;
    for (const auto &[colour, seconds] : lit_) {
        if (seconds > longest) {
            shown = colour;
            longest = seconds;
        }
    }
    recent_.push_back({column_, shown, triggers_, busy_});
    if (recent_.size() > 2) {
        push(recent_.front());
        recent_.erase(recent_.begin());
    }
    lit_.clear();
    busy_ = false;
}

void lane::flush()
{
    for (const column_shown &c : recent_)
        push(c);
    recent_.clear();
}

void lane::push(const column_shown &c)
{
    if (!runs_.empty()) {
        const run &last = runs_.back();
        // A run ends where the next begins, so a column like the last run needs no entry.
        if (last.colour == c.colour && last.busy == c.busy && last.triggers == c.triggers)
            return;
    }
    runs_.push_back({c.column, c.colour, c.triggers, c.busy});
}
