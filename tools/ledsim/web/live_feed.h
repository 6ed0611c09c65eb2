// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"
#include "model/led_class.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// What a lamp shows, as the page draws it.
struct lamp_state {
    uint32_t colour = 0;  // 0xRRGGBB, mixed as every view mixes it (lamp.h)
    uint32_t trigger = 0; // the channels' triggers: an index in the feed's texts, 0 for none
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
// A change is a few plain numbers: a trigger's text is kept once, and its
// index travels in its place.
class live_feed {
public:
    explicit live_feed(const board &b);

    // The listener, for add_change_listener.
    void on_change(const led_change &c);

    // The changes since the last call, in order, in place of what `into`
    // held (its storage is kept for the next frame). When more came than a
    // frame keeps, `overflowed` is set and only each lamp's latest state
    // is worth sending (latest()). `triggers` gains the texts named since
    // the last call, so that it has one for every index in the changes.
    void take(std::vector<lamp_change> &into, bool &overflowed, std::vector<std::string> &triggers);
    std::vector<lamp_state> latest(std::vector<std::string> &triggers) const;
    const std::vector<std::string> &lamp_names() const
    {
        return names_;
    }

private:
    uint32_t trigger_index(const std::string &text);
    void copy_triggers(std::vector<std::string> &to) const;

    std::vector<lamp> lamps_;
    std::vector<std::string> names_;
    std::vector<uint32_t> lamp_of_led_;
    mutable std::mutex lock_; // guards all below
    std::vector<level> levels_;
    std::vector<std::string> triggers_;
    std::vector<std::string> trigger_texts_; // by index; the first is ""
    std::unordered_map<std::string, uint32_t> trigger_of_text_;
    std::vector<lamp_state> latest_;
    std::vector<lamp_change> pending_;
    bool overflowed_ = false;
};
