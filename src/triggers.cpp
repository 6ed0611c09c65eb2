// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "triggers.h"

#include "channel_files.h"
#include "colour.h"
#include "led_table.h"
#include "log.h"

#include <glib.h>

// Puts LEDs under kernel triggers, by colour mask or with the fixed names of the network LED.
// plugin_set_trigger checks the request, stores trigger and mask in the LED's record, then writes
// through write_masked_trigger. The record is updated even when a global brightness of 0 holds the
// write back.
void write_masked_trigger(int index, uint8_t mask, const char *trigger)
{
    const char *names[3];
    for (int i = 0; i < 3; ++i)
        names[i] = (mask & channels[i].bit) ? trigger : "none";
    write_trigger(index, names[0], names[1], names[2]);
}

LED_EXPORT void plugin_set_trigger(int id, const char *trigger, int code)
{
    if (id == LED_WIRELESS || id == LED_DUMMY)
        return;
    if (!request_in_range(id, code))
        return;
    if (!trigger) {
        log_message(LOG_ERR, "Trigger name missing for LED %d", id);
        return;
    }

    const int index = resolve_led(id);
    led &record = leds[index];
    if (!led_present(record))
        return;
    if (!record.trigger_support) {
        log_message(LOG_ERR, "%sled no trigger support", record.name);
        return;
    }

    const uint8_t mask = code_mask(code);
    record.trigger_active = 1;
    // Comparing first spares a new copy when the name repeats; g_strcmp0 accepts the null of a
    // record that has had no trigger yet.
    if (g_strcmp0(record.trigger, trigger) != 0) {
        g_free(record.trigger);
        record.trigger = g_strdup(trigger);
    }
    record.color = mask;

    // At brightness 0 the LED stays dark; the rise restores the trigger.
    if (global_brightness == 0)
        return;
    write_masked_trigger(index, mask, trigger);
    // Tests id, not index: identifier 21 also resolves to record 1 but leaves status2 alone.
    if (id == LED_STATUS)
        write_masked_trigger(LED_STATUS2, mask, trigger);
}

LED_EXPORT int plugin_set_networkled_mode(int mode)
{
    const led &record = leds[LED_NETWORK];
    if (!record.red_exist && !record.green_exist && !record.blue_exist) {
        log_message(LOG_ERR, "networkled not present");
        return 0;
    }
    // Still 1 though nothing is written: 0 is kept for an absent LED.
    if (!record.trigger_support)
        return 1;

    if (mode)
        write_trigger(LED_NETWORK, "network_red", "network_green", "network_blue");
    else
        write_trigger(LED_NETWORK, "none", "none", "none");
    return 1;
}
