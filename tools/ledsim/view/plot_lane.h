// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A lamp's triggers (", " between them) by number, so that a lane holds no
// text for each of its columns; 0 is none.
class trigger_names {
public:
    trigger_names();
    uint32_t number_of(const std::string &triggers);
    const std::string &operator[](uint32_t number) const
    {
        return names_[number];
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t> numbers_;
};

// What a lamp showed, a column of pixels at a time, so that what a lane
// keeps and draws is bounded by the picture's width, not by the input's
// length. A column is drawn in the lit colour shown longest in it, off
// only where none was lit, so that a flash shorter than a pixel still
// shows. Where two spans in a row are each shorter than a pixel, the lamp
// flickered faster than the picture tells apart: the columns they fall in
// are busy, and drawn so (view/plot.cpp).
class lane {
public:
    // Columns alike, from `first` to the next run's first or the last
    // column.
    struct run {
        uint32_t first;
        uint32_t colour;   // 0xRRGGBB
        uint32_t triggers; // a trigger_names number
        bool busy;
    };

    // `columns` columns from 0 s to `end_seconds`.
    lane(std::string name, double end_seconds, uint32_t columns);

    // From `seconds` on, the lamp shows `colour` under `triggers`: in time
    // order, and at most `end_seconds`.
    void add(double seconds, uint32_t colour, uint32_t triggers);
    // Ends the lane at the last column; `runs` is complete from here on.
    void finish();

    const std::string &name() const
    {
        return name_;
    }
    const std::vector<run> &runs() const
    {
        return runs_;
    }
    uint32_t columns() const
    {
        return columns_;
    }
    // Of two recordings: whether diff finds this LED's two lanes differ.
    bool differs = false;

private:
    struct column_shown {
        uint32_t column;
        uint32_t colour;
        uint32_t triggers;
        bool busy;
    };

    void show_until(double seconds);
    void end_span(double seconds);
    void close_column();
    void flush();
    void push(const column_shown &c);

    std::string name_;
    double seconds_per_column_;
    uint32_t columns_;
    bool started_ = false;
    uint32_t column_ = 0; // the one being gathered
    bool busy_ = false;   // column_
    double since_ = 0;    // when colour_ began to show in column_, in seconds
    uint32_t colour_ = 0;
    uint32_t triggers_ = 0;
    double span_from_ = 0;     // when colour_ began to show
    double previous_from_ = 0; // when the colour before it did
    bool previous_short_ = false;
    std::vector<std::pair<uint32_t, double>> lit_; // seconds each lit colour showed in column_
    // The last two columns closed: two short spans found later may still
    // make them busy.
    std::vector<column_shown> recent_;
    std::vector<run> runs_;
};
