// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The board's time in microseconds since it started.
using usec = long long;

// Who made an LED change what it shows.
enum class change_cause { board, write, kernel };

// What a kernel LED shows: the part of its state a person or a trace sees.
struct led_shown {
    unsigned long brightness = 0;
    std::string trigger; // empty while no trigger is active
    bool plugged = true;
    bool operator==(const led_shown &other) const
    {
        return brightness == other.brightness && trigger == other.trigger &&
               plugged == other.plugged;
    }
    bool operator!=(const led_shown &other) const
    {
        return !(*this == other);
    }
};

struct sim_led;

// One change of what an LED shows, at the board's time it happened.
struct led_change {
    usec at = 0;
    size_t index = 0;                // of the LED in the board's list
    const sim_led *led = nullptr;    // the LED itself, as it is after the change
    std::optional<led_shown> before; // none when a listener first learns of the LED
    led_shown after;
    change_cause cause = change_cause::board;
};

// Called, in the order they happen, for every change of every LED of the
// board it listens to; it may read the board but must not change it.
using change_listener = std::function<void(const led_change &)>;
