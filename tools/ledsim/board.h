// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a board description can make a kernel LED do wrong; 0 means the
// operation works.
struct led_faults {
    int open_brightness_errno = 0;
    int write_errno = 0;
    int read_max_brightness_errno = 0;
    std::optional<std::string> max_brightness_text;
};

// One kernel LED ("power:red"): its description and its live state.
struct sim_led {
    std::string name;
    unsigned long max_brightness = 255;
    unsigned long start_brightness = 0;
    bool has_trigger = true;
    led_faults faults;

    bool plugged = true;
    // Changes on every unplug, so that files opened before it stay dead
    // after the LED is plugged back, as kernel files do.
    unsigned generation = 0;
    unsigned long brightness = 0;
    std::string trigger; // empty while no trigger is active
};

enum class attribute { brightness, max_brightness, trigger };

struct board {
    std::vector<std::string> triggers; // those offered besides "none"
    std::vector<sim_led> leds;
};

sim_led *find_led(board &b, std::string_view name);
const char *attribute_name(attribute a);

// Contents of an attribute file as the kernel shows it, or -errno.
int read_attribute(const board &b, const sim_led &led, attribute a, std::string &text);

// Takes one write as a whole new value, as sysfs does; returns the number
// of bytes taken or -errno.
int write_attribute(const board &b, sim_led &led, attribute a, std::string_view bytes);

void unplug_led(sim_led &led);
void plug_led(sim_led &led);
