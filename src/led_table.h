// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "led_plugin.h"

#include <cstdint>

#define LED_EXPORT __attribute__((visibility("default")))

// Record indexes that have rules of their own.
enum led_index : int {
    LED_STATUS = 1,
    LED_POWER = 2,
    LED_NETWORK = 3,
    LED_WIRELESS = 4,
    LED_DUMMY = 9,
    LED_STATUS2 = 20,
    LED_COUNT = 21,
};

// Host identifiers beyond the record indexes.
enum led_alias : int {
    ID_STATUS_ALONE = 21,
    ID_STATUS2 = 22,
    ID_LAST = ID_STATUS2,
};

// One colour channel of a record, so that red, green and blue are walked
// by one loop instead of three copies.
struct channel {
    const char *name;
    uint8_t bit;
    int led::*exist;
    int led::*brightness_fd;
    int led::*trigger_fd;
    char *led::*brightness_path;
    char *led::*trigger_path;
    int led::*max_brightness;
};

// Red, green, blue: the order of every walk and every write.
extern const channel channels[3];

extern unsigned int global_brightness;

int resolve_led(int id);
// Whether any channel of the record exists on this device; logs nothing.
inline bool has_channel(const led &record)
{
    return record.red_exist || record.green_exist || record.blue_exist;
}
// has_channel, and the four lines of an absent LED when it has none.
bool led_present(const led &record);

// The one guard against arguments outside the host's contract, which
// would index past the tables. Logs the bad value.
bool request_in_range(int id, int code);
