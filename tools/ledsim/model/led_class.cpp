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

// sysfs hands a store method at most one page; a writer sees a short write.
constexpr size_t SYSFS_PAGE = 4096;

int show_brightness(const board &, const sim_led &led, std::string &text)
{
    text = std::to_string(led.brightness) + "\n";
    return 0;
}

int store_brightness(board &, sim_led &led, std::string_view text)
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

int show_max_brightness(const board &, const sim_led &led, std::string &text)
{
    if (led.faults.read_max_brightness_errno)
        return -led.faults.read_max_brightness_errno;
    text = led.faults.max_brightness_text.value_or(std::to_string(led.max_brightness) + "\n");
    return 0;
}

int store_attribute(board &b, sim_led &led, const led_attribute &a, std::string_view bytes)
{
    if (led.faults.write_errno)
        return -led.faults.write_errno;
    if (bytes.empty())
        return 0;
    // sysfs hands the store method the bytes as a C string and their count:
    // its parsers stop at a NUL among them, and the pattern reads to the count.
    const std::string_view text = bytes.substr(0, SYSFS_PAGE);
    int error = -EACCES;
    if (!has_attribute(led, a)) // its trigger is gone
        error = -ENODEV;
    else if (a.store)
        error = a.store(b, led, text);
    return error ? error : static_cast<int>(text.size());
}

led_shown shown_now(const sim_led &led)
{
    return {led.brightness, led.trigger, led.plugged};
}

void queue_timer(board &b, size_t i, const std::optional<usec> &due, std::optional<usec> &queued,
                 bool trigger)
{
    if (due && due != queued)
        b.timers.push({*due, i, trigger});
    queued = due;
}

void queue_timers(board &b, size_t i)
{
    sim_led &led = b.leds[i];
    queue_timer(b, i, led.core.blink_timer, led.queued_blink, false);
    queue_timer(b, i, led.trigger_timer, led.queued_trigger, true);
}

void requeue_all(board &b)
{
    b.timers = {};
    for (size_t i = 0; i < b.leds.size(); ++i) {
        b.leds[i].queued_blink.reset();
        b.leds[i].queued_trigger.reset();
        queue_timers(b, i);
    }
}

// Timers set and set again leave stale entries behind: past a few per LED
// the queue starts afresh, so that its size stays in proportion to the board.
void requeue_if_stale(board &b)
{
    if (b.timers.size() > 4 * b.leds.size() + 64)
        requeue_all(b);
}

// The LEDs by name and their timers in the queue, once for a board as loaded.
void index_board(board &b)
{
    if (b.indexed_leds == b.leds.size())
        return;
    b.indexed_leds = b.leds.size();
    b.by_name.clear();
    for (size_t i = 0; i < b.leds.size(); ++i) {
        b.by_name.emplace(b.leds[i].name, i);
        b.leds[i].reported = shown_now(b.leds[i]);
    }
    requeue_all(b);
}

// After every change the model makes to an LED: its timers are queued and
// the listeners hear what it shows now, if that changed.
void settle(board &b, sim_led &led, change_cause cause)
{
    index_board(b);
    const auto i = static_cast<size_t>(&led - b.leds.data());
    queue_timers(b, i);
    requeue_if_stale(b);
    const led_shown now = shown_now(led);
    if (now == led.reported)
        return;
    const led_change change{b.now, i, &led, led.reported, now, cause};
    led.reported = now;
    for (const change_listener &listener : b.listeners)
        listener(change);
}

} // namespace

void add_change_listener(board &b, change_listener listener)
{
    index_board(b);
    for (size_t i = 0; i < b.leds.size(); ++i)
        listener({b.now, i, &b.leds[i], std::nullopt, b.leds[i].reported, change_cause::board});
    b.listeners.push_back(std::move(listener));
}

sim_led *find_led(board &b, std::string_view name)
{
    index_board(b);
    const auto found = b.by_name.find(std::string(name));
    return found == b.by_name.end() ? nullptr : &b.leds[found->second];
}

const led_attribute brightness_attribute = {"brightness", show_brightness, store_brightness};
const led_attribute max_brightness_attribute = {"max_brightness", show_max_brightness, nullptr};
const led_attribute trigger_attribute = {"trigger", show_trigger, store_trigger};

const led_attribute *find_attribute(const sim_led &led, std::string_view name)
{
    for (const led_attribute *a : attributes_of(led)) {
        if (name == a->name)
            return a;
    }
    return nullptr;
}

std::vector<const led_attribute *> attributes_of(const sim_led &led)
{
    std::vector<const led_attribute *> files = {&brightness_attribute, &max_brightness_attribute};
    if (led.has_trigger)
        files.push_back(&trigger_attribute);
    if (!led.trigger.empty()) {
        for (const led_attribute &a : trigger_ops_of(led.trigger).attributes)
            files.push_back(&a);
    }
    return files;
}

bool is_trigger_attribute(const led_attribute &a)
{
    return &a != &brightness_attribute && &a != &max_brightness_attribute &&
           &a != &trigger_attribute;
}

bool has_attribute(const sim_led &led, const led_attribute &a)
{
    if (&a == &trigger_attribute)
        return led.has_trigger;
    if (!is_trigger_attribute(a))
        return true;
    if (led.trigger.empty())
        return false;
    for (const led_attribute &added : trigger_ops_of(led.trigger).attributes) {
        if (&added == &a)
            return true;
    }
    return false;
}

unsigned attribute_mode(const led_attribute &a)
{
    return (a.show ? 0444U : 0U) | (a.store ? 0200U : 0U);
}

int read_attribute(const board &b, const sim_led &led, const led_attribute &a, std::string &text)
{
    if (!has_attribute(led, a)) // its trigger is gone
        return -ENODEV;
    if (!a.show)
        return -EACCES;
    return a.show(b, led, text);
}

int write_attribute(board &b, sim_led &led, const led_attribute &a, std::string_view bytes)
{
    const int result = store_attribute(b, led, a, bytes);
    settle(b, led, change_cause::write);
    return result;
}

std::optional<usec> next_timer(board &b)
{
    index_board(b);
    while (!b.timers.empty()) {
        const queued_timer &t = b.timers.top();
        const sim_led &led = b.leds[t.led];
        if ((t.trigger ? led.trigger_timer : led.core.blink_timer) == t.due)
            return t.due;
        b.timers.pop();
    }
    return std::nullopt;
}

sim_led *run_next_timer(board &b, usec until)
{
    const std::optional<usec> due = next_timer(b);
    if (!due || *due > until) {
        b.now = std::max(b.now, until);
        return nullptr;
    }
    const queued_timer t = b.timers.top();
    b.timers.pop();
    sim_led &led = b.leds[t.led];
    (t.trigger ? led.queued_trigger : led.queued_blink).reset();
    b.now = std::max(b.now, t.due);
    if (t.trigger)
        trigger_ops_of(led.trigger).run_timer(led, b.now);
    else
        run_blink_timer(led, b.now);
    settle(b, led, change_cause::kernel);
    return &led;
}

bool signal_activity(board &b, const std::string &name, unsigned long ms)
{
    if (&trigger_ops_of(name) != &device_trigger ||
        std::find(b.triggers.begin(), b.triggers.end(), name) == b.triggers.end())
        return false;
    for (sim_led &led : b.leds) {
        if (led.plugged && led.trigger == name) {
            unsigned long delay_on = ms;
            unsigned long delay_off = ms;
            blink_set_oneshot(led, delay_on, delay_off, false, b.now);
            settle(b, led, change_cause::kernel);
        }
    }
    return true;
}

void unplug_led(board &b, sim_led &led)
{
    // As led_classdev_unregister: the trigger goes, the LED turns off.
    remove_trigger(led);
    stop_software_blink(led);
    set_brightness(led, 0);
    led.plugged = false;
    ++led.generation;
    settle(b, led, change_cause::board);
}

void plug_led(board &b, sim_led &led)
{
    // A new device: the kernel's state of it starts afresh.
    led.plugged = true;
    led.brightness = led.start_brightness;
    led.trigger.clear();
    led.core = {};
    led.trigger_data.reset();
    led.trigger_timer.reset();
    settle(b, led, change_cause::board);
}
