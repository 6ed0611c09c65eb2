// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <string>
#include <string_view>
#include <vector>

// What a trigger does to the LEDs it holds (struct led_trigger).
struct trigger_ops {
    std::vector<attribute> attributes; // the files it adds to the LED
    void (*activate)(sim_led &led, usec now);
    void (*deactivate)(sim_led &led);          // null: none
    void (*run_timer)(sim_led &led, usec now); // its own timer; null: none
    // Its files: the text shown or -errno; bytes taken or -errno.
    int (*show)(const sim_led &led, attribute a, std::string &text);
    int (*store)(sim_led &led, attribute a, std::string_view text, usec now);
};

// The kernel triggers by their names ("timer", "heartbeat", "oneshot",
// "default-on", "pattern", "transient"); every other name a board declares is a device
// trigger, which lights the LED when activity is signalled.
const trigger_ops &trigger_ops_of(const std::string &name);

// led_trigger_remove: the active trigger goes, with its files and its
// blink, and the LED turns off.
void remove_trigger(sim_led &led);
// led_trigger_set: removes the active trigger, then activates `name`, even
// when it was the active one.
void set_trigger(sim_led &led, const std::string &name, usec now);

// The trigger file's text: "none" and the board's triggers, the active one
// in brackets.
std::string trigger_list(const board &b, const sim_led &led);

extern const trigger_ops timer_trigger;
extern const trigger_ops heartbeat_trigger;
extern const trigger_ops oneshot_trigger;
extern const trigger_ops default_on_trigger;
extern const trigger_ops pattern_trigger;
extern const trigger_ops transient_trigger;
extern const trigger_ops device_trigger;
