// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "channel_files.h"
#include "led_table.h"

#include <cstdint>

constexpr int COLOUR_CODES = 10;

// Colour mask bits: 1 red, 2 green, 4 blue.
uint8_t code_mask(int code);

// Lights the channels in `mask` of record `index` at the global brightness
// and darkens the others. Inline, so that a redraw passes each LED the
// board lacks without a call.
inline void show_mask(int index, uint8_t mask)
{
    if (!has_channel(leds[index]))
        return;
    const auto component = [mask](const channel &ch) {
        return (mask & ch.bit) ? global_brightness : 0u;
    };
    write_brightness(index, component(channels[0]), component(channels[1]), component(channels[2]));
}
