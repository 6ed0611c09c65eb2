// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The LED class device (led-class.c): its files, and the time that the
// triggers run in.
#include "model/led_class.h"

#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

#include <algorithm>
#include <cerrno>

namespace {

struct attribute_info {
    const char *name;
    unsigned mode;
};
constexpr attribute_info ATTRIBUTES[static_cast<size_t>(attribute::MAX)] = {
    {"brightness", 0644}, {"max_brightness", 0444}, {"trigger", 0644},  {"delay_on", 0644},
    {"delay_off", 0644},  {"invert", 0644},         {"shot", 0200},     {"pattern", 0644},
    {"repeat", 0644},     {"activate", 0644},       {"duration", 0644}, {"state", 0644}};

// sysfs hands a store method at most one page; a writer sees a short write.
constexpr size_t SYSFS_PAGE = 4096;

const attribute_info &info(attribute a)
{
    return ATTRIBUTES[static_cast<size_t>(a)];
}

bool is_trigger_attribute(attribute a)
{
    return a != attribute::brightness && a != attribute::max_brightness && a != attribute::trigger;
}

int write_brightness(sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 10, value);
    if (error)
        return error;
    if (value == 0)
        remove_trigger(led);
    // led_set_brightness takes an unsigned int: 2^32 turns the LED off but
    // keeps its trigger.
    set_brightness(led, static_cast<unsigned int>(value));
    return 0;
}

int write_trigger(const board &b, sim_led &led, std::string_view text, usec now)
{
    if (sysfs_equal(text, "none")) {
        remove_trigger(led);
        return 0;
    }
    for (const std::string &name : b.triggers) {
        if (sysfs_equal(text, name)) {
            set_trigger(led, name, now);
            return 0;
        }
    }
    return -EINVAL;
}

} // namespace

sim_led *find_led(board &b, std::string_view name)
{
    for (sim_led &led : b.leds) {
        if (led.name == name)
            return &led;
    }
    return nullptr;
}

const char *attribute_name(attribute a)
{
    return info(a).name;
}

unsigned attribute_mode(attribute a)
{
    return info(a).mode;
}

bool has_attribute(const sim_led &led, attribute a)
{
    if (a == attribute::trigger)
        return led.has_trigger;
    if (!is_trigger_attribute(a))
        return true;
    if (led.trigger.empty())
        return false;
    const std::vector<attribute> &added = trigger_ops_of(led.trigger).attributes;
    return std::find(added.begin(), added.end(), a) != added.end();
}

int read_attribute(const board &b, const sim_led &led, attribute a, std::string &text)
{
    switch (a) {
    case attribute::brightness:
        text = std::to_string(led.brightness) + "\n";
        return 0;
    case attribute::max_brightness:
        if (led.faults.read_max_brightness_errno)
            return -led.faults.read_max_brightness_errno;
        text = led.faults.max_brightness_text.value_or(std::to_string(led.max_brightness) + "\n");
        return 0;
    case attribute::trigger:
        text = trigger_list(b, led);
        return 0;
    default:
        if (!has_attribute(led, a)) // its trigger is gone
            return -ENODEV;
        if (!(attribute_mode(a) & 0444))
            return -EACCES;
        return trigger_ops_of(led.trigger).show(led, a, text);
    }
}

int write_attribute(board &b, sim_led &led, attribute a, std::string_view bytes)
{
    if (led.faults.write_errno)
        return -led.faults.write_errno;
    if (bytes.empty())
        return 0;
    // sysfs hands the store method the bytes as a C string and their count:
    // its parsers stop at a NUL among them, and the pattern reads to the count.
    const std::string_view text = bytes.substr(0, SYSFS_PAGE);
    int error = -EACCES;
    if (a == attribute::brightness)
        error = write_brightness(led, text);
    else if (a == attribute::trigger)
        error = write_trigger(b, led, text, b.now);
    else if (!has_attribute(led, a)) // its trigger is gone
        error = -ENODEV;
    else if (attribute_mode(a) & 0222)
        error = trigger_ops_of(led.trigger).store(led, a, text, b.now);
    return error ? error : static_cast<int>(text.size());
}

std::optional<usec> next_timer(const board &b)
{
    std::optional<usec> next;
    for (const sim_led &led : b.leds) {
        for (const std::optional<usec> &due : {led.core.blink_timer, led.trigger_data.timer}) {
            if (due && (!next || *due < *next))
                next = due;
        }
    }
    return next;
}

sim_led *run_next_timer(board &b, usec until)
{
    sim_led *earliest = nullptr;
    bool blink = false;
    usec due = until;
    for (sim_led &led : b.leds) {
        const std::optional<usec> timers[] = {led.core.blink_timer, led.trigger_data.timer};
        for (size_t i = 0; i < 2; ++i) {
            if (timers[i] && *timers[i] <= due && (!earliest || *timers[i] < due)) {
                earliest = &led;
                blink = i == 0;
                due = *timers[i];
            }
        }
    }
    b.now = std::max(b.now, due);
    if (!earliest)
        return nullptr;
    if (blink)
        run_blink_timer(*earliest, b.now);
    else
        trigger_ops_of(earliest->trigger).run_timer(*earliest, b.now);
    return earliest;
}

void unplug_led(sim_led &led)
{
    // As led_classdev_unregister: the trigger goes, the LED turns off.
    remove_trigger(led);
    stop_software_blink(led);
    set_brightness(led, 0);
    led.plugged = false;
    ++led.generation;
}

void plug_led(sim_led &led)
{
    // A new device: the kernel's state of it starts afresh.
    led.plugged = true;
    led.brightness = led.start_brightness;
    led.trigger.clear();
    led.core = {};
    led.trigger_data = {};
}
