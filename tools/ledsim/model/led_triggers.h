// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <any>
#include <string>
#include <string_view>
#include <vector>

// A trigger (struct led_trigger): its name, the files it adds to the LEDs
// it holds, and what it does to them. Each kernel trigger is one
// ledtrig_NAME.cpp, with its data and its files private to it.
// Marks a file a trigger declares as a setting a board may start it with.
constexpr bool BOARD_SETTING = true;

struct trigger_ops {
    const char *name; // null for a device trigger, which takes the board's name
    std::vector<led_attribute> attributes;
    void (*activate)(sim_led &led, usec now);
    void (*deactivate)(sim_led &led);          // null: none
    void (*run_timer)(sim_led &led, usec now); // its own timer; null: none
};

// The kernel triggers by their names ("timer", "heartbeat", "oneshot",
// "default-on", "pattern", "transient"); every other name a board declares
// is a device trigger, which lights the LED when activity is signalled.
const trigger_ops &trigger_ops_of(const std::string &name);
// Whether some kernel trigger adds a file of this name.
bool is_kernel_trigger_file(std::string_view name);
// The files some kernel trigger marks BOARD_SETTING, each name once, in the
// order of the trigger table and of each trigger's files: a board's
// settings are written in this order, so a trigger declares a setting
// after the one it depends on (a pattern before its repeat).
const std::vector<const char *> &board_setting_names();
bool is_board_setting(std::string_view name);

// The active trigger's data, of the type its activate made.
template <typename data> data &trigger_data_of(sim_led &led)
{
    return std::any_cast<data &>(led.trigger_data);
}
template <typename data> const data &trigger_data_of(const sim_led &led)
{
    return std::any_cast<const data &>(led.trigger_data);
}

// led_trigger_remove: the active trigger goes, with its files and its
// blink, and the LED turns off.
void remove_trigger(sim_led &led);
// led_trigger_set: removes the active trigger, then activates `name`, even
// when it was the active one.
void set_trigger(sim_led &led, const std::string &name, usec now);

// The trigger file (led_trigger_read, led_trigger_write): shows "none" and
// the board's triggers, the active one in brackets; takes one of them.
int show_trigger(const board &b, const sim_led &led, std::string &text);
int store_trigger(board &b, sim_led &led, std::string_view text);

// The delay_on and delay_off files of the triggers that blink on the core
// (timer, oneshot): the core's blink delays in milliseconds. Each of them
// stores the delays its own way.
int show_blink_delay_on(const board &b, const sim_led &led, std::string &text);
int show_blink_delay_off(const board &b, const sim_led &led, std::string &text);

extern const trigger_ops device_trigger;
