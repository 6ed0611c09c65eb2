// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/live_feed.h"

namespace {

// The changes one frame holds at most: 2,000 LEDs blinking every 50 ms
// make about 2,000 a frame.
constexpr size_t FRAME_CHANGES_MAX = 20000;

} // namespace

// Numbers LEDs in the board's order and maps each to its lamp, so that on_change finds the lamp
// without a search.
live_feed::live_feed(const board &b)
{
    std::vector<std::string> led_names;
    for (const sim_led &led : b.leds) {
        led_names.push_back(led.name);
        levels_.push_back({0, led.max_brightness});
    }
    triggers_.resize(led_names.size());
    lamps_ = lamps_of(led_names);
    lamp_of_led_.resize(led_names.size());
    for (size_t i = 0; i < lamps_.size(); ++i) {
        names_.push_back(lamps_[i].name);
        for (const int led : lamps_[i].led) {
            if (led >= 0)
                lamp_of_led_[static_cast<size_t>(led)] = static_cast<uint32_t>(i);
        }
    }
    latest_.resize(lamps_.size());
    trigger_index("");
}

// Texts are only ever appended, so an index once given keeps its meaning.
uint32_t live_feed::trigger_index(const std::string &text)
{
    const auto found = trigger_of_text_.find(text);
    if (found != trigger_of_text_.end())
        return found->second;
    const auto index = static_cast<uint32_t>(trigger_texts_.size());
    trigger_texts_.push_back(text);
    trigger_of_text_.emplace(text, index);
    return index;
}

void live_feed::on_change(const led_change &c)
{
    const uint32_t lamp_index = lamp_of_led_[c.index];
    const lamp &l = lamps_[lamp_index];
    const std::lock_guard<std::mutex> hold(lock_);
    // An unplugged LED shows nothing.
    levels_[c.index].brightness = c.after.plugged ? c.after.brightness : 0;
    // The colour is worked out from all the lamp's channels, as this change touched just one; the
    // trigger carries over from the last state.
    lamp_state now{colour_value(lamp_colour(l, levels_)), latest_[lamp_index].trigger};
    // A blink changes the brightness alone: its lamp's triggers stay.
    if (triggers_[c.index] != c.after.trigger) {
        triggers_[c.index] = c.after.trigger;
        now.trigger = trigger_index(lamp_triggers(l, triggers_));
    }
    if (now == latest_[lamp_index])
        return;
    latest_[lamp_index] = now;
    // With 20,000 changes waiting, the next one empties the queue and is not queued itself.
    // latest_ already includes it, so latest() still gives the current state.
    if (pending_.size() < FRAME_CHANGES_MAX) {
        pending_.push_back({c.at, lamp_index, now});
    } else {
        pending_.clear();
        overflowed_ = true;
    }
}

// Appends just what the caller lacks: if it holds 3 texts of 5, those at 3 and 4. The caller must
// hold lock_, and `to` must be an earlier copy, unaltered.
void live_feed::copy_triggers(std::vector<std::string> &to) const
{
    to.insert(to.end(), trigger_texts_.begin() + static_cast<std::ptrdiff_t>(to.size()),
              trigger_texts_.end());
}

void live_feed::take(std::vector<lamp_change> &into, bool &overflowed,
                     std::vector<std::string> &triggers)
{
    into.clear();
    const std::lock_guard<std::mutex> hold(lock_);
    overflowed = overflowed_;
    overflowed_ = false;
    // The swap keeps the time under the lock short and leaves pending_ empty.
    into.swap(pending_);
    copy_triggers(triggers);
}

std::vector<lamp_state> live_feed::latest(std::vector<std::string> &triggers) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    // Copied under the same lock as the states, so that each trigger index in them has its text.
    copy_triggers(triggers);
    return latest_;
}
