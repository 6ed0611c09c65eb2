// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"
#include "model/led_class.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// What a lamp shows, as the page draws it.
struct lamp_state {
    uint32_t colour = 0; // 0xRRGGBB, mixed as every view mixes it (lamp.h)
    std::string trigger; // the channels' triggers, empty for none
    bool operator==(const lamp_state &other) const
    {
        return colour == other.colour && trigger == other.trigger;
    }
};

struct lamp_change {
    usec at;
    uint32_t lamp;
    lamp_state state;
};

// The board's changes turned into its lamps' changes, kept from one frame
// to the next. It listens on the model's change stream (under the board's
// lock, from whichever thread changed the board) and is read from GLib's
// main loop; its own lock is taken inside the board's, never around it.
class live_feed {
public:
    explicit live_feed(const board &b);

    // The listener, for add_change_listener.
    void on_change(const led_change &c);

    // The changes since the last call, in order. When more came than a
    // frame keeps, `overflowed` is set and only each lamp's latest state
    // is worth sending (latest()).
    std::vector<lamp_change> take(bool &overflowed);
    std::vector<lamp_state> latest() const;
    const std::vector<std::string> &lamp_names() const
    {
        return names_;
    }

private:
    std::vector<lamp> lamps_;
    std::vector<std::string> names_;
    std::vector<uint32_t> lamp_of_led_;
    mutable std::mutex lock_; // guards all below
    std::vector<level> levels_;
    std::vector<std::string> triggers_;
    std::vector<lamp_state> latest_;
    std::vector<lamp_change> pending_;
    bool overflowed_ = false;
};
