// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "colour.h"

#include "channel_files.h"
#include "led_table.h"

namespace {

// Indexed by colour code; codes 0, 4 and 9 are all white.
constexpr uint8_t code_masks[COLOUR_CODES] = {7, 0, 2, 1, 7, 3, 4, 5, 6, 7};

unsigned component(uint8_t mask, const channel &ch)
{
    return (mask & ch.bit) ? global_brightness : 0;
}

} // namespace

uint8_t code_mask(int code)
{
    return code_masks[code];
}

void show_mask(int index, uint8_t mask)
{
    write_brightness(index, component(mask, channels[0]), component(mask, channels[1]),
                     component(mask, channels[2]));
}
