// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The views draw logical LEDs as lamps: the kernel LEDs NAME:red,
// NAME:green and NAME:blue are the channels of lamp NAME, mixed into one
// colour; any other kernel LED is a lamp of its own, shown in white.
enum channel { RED, GREEN, BLUE, CHANNEL_MAX };

struct lamp {
    std::string name;
    bool single = false; // a kernel LED not named for a colour
    // The index of each channel's kernel LED in the list the lamp was made
    // from, or -1 where the lamp has no such channel; a single lamp has its
    // LED in every channel.
    std::array<int, CHANNEL_MAX> led = {-1, -1, -1};
};

// Lamps in the order their first kernel LED appears in `led_names`.
std::vector<lamp> lamps_of(const std::vector<std::string> &led_names);

struct rgb {
    unsigned char red = 0, green = 0, blue = 0;
    bool operator==(const rgb &other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// The active triggers of the lamp's channels, each named once, in channel
// order with ", " between them; empty when none is. `trigger` is indexed
// like the names the lamp was made from, empty for none.
std::string lamp_triggers(const lamp &l, const std::vector<std::string> &trigger);

// What a kernel LED shows: brightness 0 to max.
struct level {
    unsigned long brightness = 0;
    unsigned long max = 1;
};

// The lamp's colour: each channel scaled from 0..max to 0..255. `levels`
// is indexed like the names the lamp was made from.
rgb lamp_colour(const lamp &l, const std::vector<level> &levels);

// A channel's brightness (clamped to max) scaled from 0..max to 0..255,
// to the nearest step, as a person reads a fraction of full: 128 of 100 is
// full, 50 of 100 is 128. A maximum of 0 shows dark.
unsigned char channel_level(uint64_t brightness, uint64_t max);

// 0xRRGGBB, and its text "#rrggbb", as every view and recording gives it.
uint32_t colour_value(const rgb &c);
std::string colour_hex(uint32_t colour);

// "#rrggbb name", the name that of the channels lit ("off", "red", "yellow",
// ..., "white"), as the panel and the plot's legend say a colour.
std::string colour_label(const rgb &c);
