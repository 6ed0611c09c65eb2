// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "led_table.h"

#include "colour.h"
#include "log.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace {

// Builds the table of LED records that a host addresses by number, together with the channel
// descriptors through which other code reaches the red, green and blue fields of a record. A
// request passes request_in_range first, then resolve_led turns the host's identifier into a
// record index, and led_present checks that record before it is driven. A record starts with no
// open file, and its exist flags stay zero until plugin_init probes the device.
constexpr led record(int id, const char *name)
{
    led r{};
    r.name = name;
    r.id = id;
    // Zero is a valid descriptor, so the zeroed fields must become -1: init_record releases a
    // record before it fills it, and close_held would otherwise close the host's descriptor 0.
    r.red_brightness_fd = r.green_brightness_fd = r.blue_brightness_fd = -1;
    r.red_trigger_fd = r.green_trigger_fd = r.blue_trigger_fd = -1;
    return r;
}

} // namespace

// A record's position is its index and equals its id. The null name of the last entry is what
// stops the loops of plugin_init and plugin_exit.
LED_EXPORT led leds[] = {
    record(0, "default"),        record(1, "status"),
    record(2, "power"),          record(3, "network"),
    record(4, "wireless"),       record(5, "audioconnector"),
    record(6, "tally"),          record(7, "amplifier"),
    record(8, "indication"),     record(9, "dummy"),
    record(10, "battery"),       record(11, "wifi"),
    record(12, "mute"),          record(13, "sd"),
    record(14, "helmet"),        record(15, "charge"),
    record(16, "recording_top"), record(17, "recording_front"),
    record(18, "operation"),     record(19, "sata"),
    record(20, "status2"),       record(LED_COUNT, nullptr),
};

// `leds` is exported data that a host may read: its layout is ABI.
static_assert(std::size(leds) == LED_COUNT + 1, "21 records and a terminator");
static_assert(std::is_standard_layout_v<led>);
static_assert(std::is_same_v<decltype(led::name), const char *>);
static_assert(std::is_same_v<decltype(led::color), uint8_t>);
static_assert(std::is_same_v<decltype(led::trigger), char *>);
static_assert(std::is_same_v<decltype(led::blue_trigger_path), char *>);
static_assert(std::is_same_v<decltype(led::blue_max_brightness), int>);
static_assert(offsetof(led, name) == 0);
static_assert(offsetof(led, id) < offsetof(led, red_brightness_fd));
static_assert(offsetof(led, blue_trigger_fd) < offsetof(led, red_exist));
static_assert(offsetof(led, blue_exist) < offsetof(led, red_brightness_path));
static_assert(offsetof(led, blue_trigger_path) < offsetof(led, trigger_support));
static_assert(offsetof(led, trigger_active) < offsetof(led, color));
static_assert(offsetof(led, color) < offsetof(led, trigger));
static_assert(offsetof(led, trigger) < offsetof(led, red_max_brightness));
static_assert(offsetof(led, red_max_brightness) < offsetof(led, blue_max_brightness));

// write_brightness and write_trigger match their red, green and blue arguments to these entries by
// position, so the order must hold.
const channel channels[3] = {
    {"red", 1, &led::red_exist, &led::red_brightness_fd, &led::red_trigger_fd,
     &led::red_brightness_path, &led::red_trigger_path, &led::red_max_brightness},
    {"green", 2, &led::green_exist, &led::green_brightness_fd, &led::green_trigger_fd,
     &led::green_brightness_path, &led::green_trigger_path, &led::green_max_brightness},
    {"blue", 4, &led::blue_exist, &led::blue_brightness_fd, &led::blue_trigger_fd,
     &led::blue_brightness_path, &led::blue_trigger_path, &led::blue_max_brightness},
};

unsigned int global_brightness = 255;

int resolve_led(int id)
{
    // Identifier 21 means record 1 without its mirror, and 22 means record 20. Taken as an index,
    // 21 would hit the terminator.
    switch (id) {
    case ID_STATUS_ALONE:
        return LED_STATUS;
    case ID_STATUS2:
        return LED_STATUS2;
    default:
        return id;
    }
}

bool led_present(const led &record)
{
    if (has_channel(record))
        return true;
    // Reached only when the three flags are zero, so the literal 0 equals red_exist.
    log_message(LOG_ERR, "leds[%s].red_exist = %d", record.name, 0);
    log_message(LOG_ERR, "leds[%s].green_exist = %d", record.name, record.green_exist);
    log_message(LOG_ERR, "leds[%s].blue_exist = %d", record.name, record.blue_exist);
    log_message(LOG_ERR, "%sled not present", record.name);
    return false;
}

bool request_in_range(int id, int code)
{
    // Accepts 0 to 22, which are identifiers and not yet indexes: resolve_led must still map 21
    // and 22.
    if (id < 0 || id > ID_LAST) {
        log_message(LOG_ERR, "Invalid LED identifier %d", id);
        return false;
    }
    if (code < 0 || code >= COLOUR_CODES) {
        log_message(LOG_ERR, "Invalid colour code %d", code);
        return false;
    }
    return true;
}
