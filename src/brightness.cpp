// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "colour.h"
#include "led_table.h"
#include "triggers.h"

LED_EXPORT void plugin_set_global_brightness(unsigned int brightness)
{
    // A kernel drops an LED's trigger when its brightness is set to 0, so
    // the rise from 0 hands the host's triggers back.
    const bool restore = global_brightness == 0 && brightness != 0;
    global_brightness = brightness <= 255 ? brightness : 255;

    for (int index = 0; leds[index].name; ++index) {
        const led &record = leds[index];
        show_mask(index, record.color);
        if (restore && record.trigger_active)
            write_masked_trigger(index, record.color, record.trigger);
    }
}

LED_EXPORT unsigned int plugin_get_global_brightness(void)
{
    return global_brightness;
}
