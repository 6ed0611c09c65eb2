// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "channel_files.h"
#include "colour.h"
#include "led_table.h"
#include "log.h"

namespace {

// The wireless LED shows its colours through the kernel's wireless
// triggers, never by brightness.
int set_wireless(int code)
{
    const led &record = leds[LED_WIRELESS];
    if (!record.red_exist && !record.green_exist) {
        log_message(LOG_ERR, "wirelessled not present");
        return 0;
    }
    if (!record.trigger_support)
        return 1;

    const char *red = "none";
    const char *green = "none";
    if (code == 3 || code == 5)
        red = "wireless_red";
    if (code == 2 || code == 5)
        green = "wireless_green";
    write_trigger(LED_WIRELESS, red, green, "none");
    return 1;
}

} // namespace

LED_EXPORT int plugin_set_action(int id, int code)
{
    if (id == LED_WIRELESS)
        return set_wireless(code);
    if (id == LED_DUMMY)
        return 1;
    if (!request_in_range(id, code))
        return 0;

    const int index = resolve_led(id);
    led &record = leds[index];
    if (!led_present(record))
        return 0;

    // Without a green channel the power LED takes off and red as green,
    // which it cannot light: it stays dark, remembered as green.
    if (id == LED_POWER && !record.green_exist && (code == 1 || code == 3))
        code = 2;
    const uint8_t mask = code_mask(code);

    if (record.trigger_active) {
        record.trigger_active = 0;
        write_trigger(index, "none", "none", "none");
        if (id == LED_STATUS)
            write_trigger(LED_STATUS2, "none", "none", "none");
    }
    show_mask(index, mask);
    if (id == LED_STATUS)
        show_mask(LED_STATUS2, mask);

    record.color = mask;
    return 1;
}
