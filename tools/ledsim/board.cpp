// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "board.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The kernel's kstrtoul: an optional '+', decimal digits, one optional
// trailing newline, nothing else.
int parse_kernel_number(std::string_view text, unsigned long &value)
{
    // "+128\n" gives 128, while "128 ", "-1" and "0x10" are refused with -EINVAL.
    size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    const size_t first_digit = i;
    value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned long>(text[i] - '0');
        // Tests for overflow before it can happen. If the largest value were 255, then 25 followed
        // by 5 would pass, as (255 - 5) / 10 is 25, and 25 followed by 6 would not, as (255 - 6) /
        // 10 is 24.
        if (value > (ULONG_MAX - digit) / 10)
            return -ERANGE;
        value = value * 10 + digit;
    }
    // Catches empty text, a lone "+" and a lone newline.
    if (i == first_digit)
        return -EINVAL;
    if (i < text.size() && text[i] == '\n')
        ++i;
    return i == text.size() ? 0 : -EINVAL;
}

// The kernel's sysfs_streq: equal, ignoring one trailing newline.
bool sysfs_equal(std::string_view written, std::string_view name)
{
    if (!written.empty() && written.back() == '\n')
        written.remove_suffix(1);
    return written == name;
}

// Removing a trigger turns the LED off, as the kernel's led_trigger_set does.
void set_trigger(sim_led &led, const std::string &name)
{
    // Writing the active trigger again changes nothing, so the brightness survives.
    if (led.trigger == name)
        return;
    // Switching from one trigger to another also passes here and turns the LED off; setting a
    // first trigger keeps the brightness.
    if (!led.trigger.empty())
        led.brightness = 0;
    led.trigger = name;
}

int write_brightness(sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = parse_kernel_number(text, value);
    if (error)
        return error;
    // Only 0 removes the trigger; any other value changes the brightness and leaves the trigger
    // active.
    if (value == 0)
        set_trigger(led, "");
    // Too large a value is cut down, not refused: 300 with a maximum of 255 stores 255.
    led.brightness = value < led.max_brightness ? value : led.max_brightness;
    return 0;
}

int write_trigger(const board &b, sim_led &led, std::string_view text)
{
    // "none" is not among the board's triggers, so it needs its own test.
    if (sysfs_equal(text, "none")) {
        set_trigger(led, "");
        return 0;
    }
    for (const std::string &name : b.triggers) {
        if (sysfs_equal(text, name)) {
            set_trigger(led, name);
            return 0;
        }
    }
    return -EINVAL;
}

std::string trigger_list(const board &b, const sim_led &led)
{
    // With timer and heartbeat offered and timer active, the text is "none [timer] heartbeat\n".
    std::string text = led.trigger.empty() ? "[none]" : "none";
    for (const std::string &name : b.triggers)
        text += name == led.trigger ? " [" + name + "]" : " " + name;
    return text + "\n";
}

} // namespace

// Finds unplugged LEDs too, so callers must check plugged themselves. The pointer leads into
// b.leds and lasts only while that vector is not resized.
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
    switch (a) {
    case attribute::brightness:
        return "brightness";
    case attribute::max_brightness:
        return "max_brightness";
    case attribute::trigger:
        return "trigger";
    }
    return "";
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
        // A text from the board description replaces the whole contents as it stands, with no
        // newline added.
        text = led.faults.max_brightness_text.value_or(std::to_string(led.max_brightness) + "\n");
        return 0;
    case attribute::trigger:
        text = trigger_list(b, led);
        return 0;
    }
    return -EIO;
}

int write_attribute(const board &b, sim_led &led, attribute a, std::string_view bytes)
{
    // Comes before the test for an empty write, so the fault makes that fail as well.
    if (led.faults.write_errno)
        return -led.faults.write_errno;
    // sysfs hands the store method a C string and never calls it for an
    // empty write.
    const std::string_view text = bytes.substr(0, strnlen(bytes.data(), bytes.size()));
    if (bytes.empty())
        return 0;
    // Stays in force for max_brightness, which has no branch below because it cannot be written.
    int error = -EACCES;
    if (a == attribute::brightness)
        error = write_brightness(led, text);
    else if (a == attribute::trigger)
        error = write_trigger(b, led, text);
    // Success reports every byte as taken, even those after a null character, so that the writer
    // does not send the rest again.
    return error ? error : static_cast<int>(bytes.size());
}

void unplug_led(sim_led &led)
{
    // Brightness and trigger keep their old values until plug_led resets them.
    led.plugged = false;
    ++led.generation;
}

void plug_led(sim_led &led)
{
    // The generation is left alone: the unplug has already changed it, and files opened from now
    // on take the current one.
    led.plugged = true;
    led.brightness = led.start_brightness;
    led.trigger.clear();
}
