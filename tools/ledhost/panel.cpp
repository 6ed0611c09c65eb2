// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "panel.h"

#include "command.h"
#include "common/json_text.h"
#include "common/text_escape.h"

#include <algorithm>
#include <glib.h>
#include <sys/stat.h>

// Takes a snapshot of the LEDs from sysfs and renders it as a table for people or as one JSON
// record. read_panel does the reading; panel_text and panel_json work from its result alone, so
// both can show the same moment. A value that could not be read travels as an empty optional and
// comes out as "?" in the table and null in JSON. The order of these names is shared by the
// channels array, the sysfs folder names, the table's columns and the red, green, blue of
// shown_colour.
const char *const channel_names[CHANNELS] = {"red", "green", "blue"};

namespace {

// Named by which channels are lit: bit 1 red, 2 green, 4 blue.
std::string leds_path(const std::string &kernel_led, const char *attribute = nullptr)
{
    std::string path = "/sys/class/leds/" + kernel_led;
    return attribute ? path + "/" + attribute : path;
}

// Nothing when the file cannot be read, which callers keep apart from an empty file. The text ends
// at the first NUL byte, as it is copied from a C string.
std::optional<std::string> read_text(const std::string &path)
{
    gchar *contents = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr))
        return std::nullopt;
    std::string text(contents);
    g_free(contents);
    return text;
}

std::optional<uint64_t> read_number(const std::string &path)
{
    const auto text = read_text(path);
    if (!text)
        return std::nullopt;
    guint64 value = 0;
    // The parser refuses surrounding whitespace, so the newline sysfs ends a value with is
    // stripped first, in place, on a temporary copy that lives until the call is done. The
    // G_MAXINT64 limit lets panel_json cast the value to gint64 without it turning negative.
    if (!g_ascii_string_to_unsigned(g_strstrip(std::string(*text).data()), 10, 0, G_MAXINT64,
                                    &value, nullptr))
        return std::nullopt;
    return value;
}

// "none [timer] heartbeat\n" shows timer as active.
std::optional<std::string> read_active_trigger(const std::string &path)
{
    const auto text = read_text(path);
    if (!text)
        return std::nullopt;
    // In the example above open is 5 and close is 11, so substr(6, 5) gives "timer". Without a "["
    // the second search starts at npos and finds nothing either.
    const size_t open = text->find('[');
    const size_t close = text->find(']', open);
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    return text->substr(open + 1, close - open - 1);
}

channel_state read_channel(const std::string &kernel_led)
{
    channel_state state;
    struct stat status;
    state.exists = stat(leds_path(kernel_led).c_str(), &status) == 0;
    // An absent channel keeps its optionals empty; the other fields are read only for a folder
    // that is there.
    if (!state.exists)
        return state;
    state.brightness = read_number(leds_path(kernel_led, "brightness"));
    state.max_brightness = read_number(leds_path(kernel_led, "max_brightness"));
    const std::string trigger = leds_path(kernel_led, "trigger");
    // Kept apart from the trigger's text, so that a channel without the file shows "-" and one
    // whose file gives no active trigger shows "?".
    state.has_trigger = stat(trigger.c_str(), &status) == 0;
    if (state.has_trigger)
        state.trigger = read_active_trigger(trigger);
    return state;
}

// A channel that is absent or unreadable counts as dark, so the LED's colour is then made of the
// other channels alone.
unsigned char scaled(const channel_state &channel)
{
    if (!channel.exists || !channel.brightness || !channel.max_brightness)
        return 0;
    return channel_level(*channel.brightness, *channel.max_brightness);
}

std::string number_or_unknown(const std::optional<uint64_t> &value)
{
    return value ? std::to_string(*value) : "?";
}

std::string channel_cell(const channel_state &channel)
{
    if (!channel.exists)
        return "-";
    return number_or_unknown(channel.brightness) + "/" + number_or_unknown(channel.max_brightness);
}

// The trigger's name comes from sysfs and goes to the terminal, so it is escaped here; panel_json
// takes the raw text instead.
std::string trigger_of(const channel_state &channel)
{
    if (!channel.has_trigger)
        return "-";
    return channel.trigger ? escaped(*channel.trigger) : "?";
}

// One name when all channels agree, else the channels not at "none".
std::string trigger_cell(const led_state &led)
{
    std::string first, differing;
    bool agree = true;
    for (int c = 0; c < CHANNELS; ++c) {
        if (!led.channels[c].exists)
            continue;
        const std::string trigger = trigger_of(led.channels[c]);
        if (first.empty())
            first = trigger;
        agree = agree && trigger == first;
        if (trigger != "none")
            differing +=
                std::string(differing.empty() ? "" : " ") + channel_names[c] + ":" + trigger;
    }
    // Red at timer with green and blue at none gives "red:timer"; three times none gives "none".
    // When channels disagree at least one is not at "none", so the list is never empty then.
    return agree ? first : differing;
}

// Pads to width and adds one space, so a column takes width + 1 and a longer text still stands
// clear of the next. The width counts bytes, not terminal cells.
std::string padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text + " ";
}

} // namespace

std::vector<led_state> read_panel()
{
    std::vector<led_state> leds;
    for (const char *name : record_names) {
        led_state led;
        led.name = name;
        bool present = false;
        for (int c = 0; c < CHANNELS; ++c) {
            // Forms the sysfs name from LED and channel, as in "power:red".
            led.channels[c] = read_channel(led.name + ":" + channel_names[c]);
            present = present || led.channels[c].exists;
        }
        // An LED is kept when at least one channel exists, so the result can be shorter than
        // record_names, or empty.
        if (present)
            leds.push_back(std::move(led));
    }
    return leds;
}

rgb shown_colour(const led_state &led)
{
    return {scaled(led.channels[0]), scaled(led.channels[1]), scaled(led.channels[2])};
}

std::string panel_text(const std::vector<led_state> &leds, unsigned global_brightness,
                       std::optional<colour_depth> swatch)
{
    constexpr size_t NAME = 15, CELL = 9, COLOUR = 15;
    std::string text = "global brightness " + std::to_string(global_brightness) + "\n";
    text += padded("LED", NAME);
    for (const char *channel : channel_names)
        text += padded(channel, CELL);
    // Three spaces stand over the swatch: its two cells and the space after it.
    text += (swatch ? "   " : "") + padded("colour", COLOUR) + "trigger\n";
    for (const led_state &led : leds) {
        std::string row = padded(led.name, NAME);
        for (const channel_state &channel : led.channels)
            row += padded(channel_cell(channel), CELL);
        const rgb colour = shown_colour(led);
        // The swatch stays outside padded, which would count the bytes of its block characters and
        // escape codes as width.
        row += (swatch ? lamp_swatch(colour, *swatch) + " " : "") +
               padded(colour_label(colour), COLOUR);
        text += row + trigger_cell(led) + "\n";
    }
    return text;
}

std::string panel_json(const std::vector<led_state> &leds, unsigned global_brightness)
{
    const json_builder_ptr builder = json_record("panel");
    JsonBuilder *b = builder.get();
    json_builder_set_member_name(b, "global_brightness");
    json_builder_add_int_value(b, global_brightness);
    json_builder_set_member_name(b, "leds");
    json_builder_begin_array(b);
    for (const led_state &led : leds) {
        json_builder_begin_object(b);
        json_builder_set_member_name(b, "name");
        json_builder_add_string_value(b, led.name.c_str());
        json_builder_set_member_name(b, "colour");
        json_builder_add_string_value(b, colour_hex(colour_value(shown_colour(led))).c_str());
        for (int c = 0; c < CHANNELS; ++c) {
            const channel_state &channel = led.channels[c];
            json_builder_set_member_name(b, channel_names[c]);
            // The key is written even for an absent channel, with null as its value. A reader can
            // so tell it from a channel that exists but could not be read, which is an object with
            // null members.
            if (!channel.exists) {
                json_builder_add_null_value(b);
                continue;
            }
            json_builder_begin_object(b);
            json_builder_set_member_name(b, "brightness");
            if (channel.brightness)
                json_builder_add_int_value(b, static_cast<gint64>(*channel.brightness));
            else
                json_builder_add_null_value(b);
            json_builder_set_member_name(b, "max_brightness");
            if (channel.max_brightness)
                json_builder_add_int_value(b, static_cast<gint64>(*channel.max_brightness));
            else
                json_builder_add_null_value(b);
            json_builder_set_member_name(b, "trigger");
            // Null covers both a missing trigger file and an unreadable one, which the table shows
            // as "-" and "?". JSON strings must be UTF-8, hence the conversion.
            if (channel.trigger)
                json_builder_add_string_value(b, valid_utf8(*channel.trigger).c_str());
            else
                json_builder_add_null_value(b);
            json_builder_end_object(b);
        }
        json_builder_end_object(b);
    }
    json_builder_end_array(b);
    // Closes the record's outer object, which json_record left open for the members above.
    json_builder_end_object(b);
    return json_text(b);
}
