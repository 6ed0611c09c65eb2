// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"
#include "common/terminal_colour.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int CHANNELS = 3;
extern const char *const channel_names[CHANNELS];

// One kernel LED as sysfs shows it; a value it could not read stays empty.
struct channel_state {
    bool exists = false;
    std::optional<uint64_t> brightness;
    std::optional<uint64_t> max_brightness;
    bool has_trigger = false;
    std::optional<std::string> trigger; // the active one, in brackets in the file
};

struct led_state {
    std::string name;
    channel_state channels[CHANNELS];
};

// The LEDs of the board that have at least one channel, in record order.
std::vector<led_state> read_panel();

// What the LED shows, each channel's brightness scaled to 0-255 as the
// simulated board's views scale it.
rgb shown_colour(const led_state &led);

// A table for people; on a terminal (`swatch` set) each row also has its
// lamp (common/terminal_colour.h), in colour at that depth.
std::string panel_text(const std::vector<led_state> &leds, unsigned global_brightness,
                       std::optional<colour_depth> swatch);
std::string panel_json(const std::vector<led_state> &leds, unsigned global_brightness);
