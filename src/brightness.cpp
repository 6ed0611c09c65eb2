// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "channel_files.h"
#include "colour.h"
#include "led_table.h"
#include "triggers.h"

namespace {

// True when a channel under the record's trigger was written 0 at `before`
// and is lit at `after`: the truncating scale writes 0 below 255 on an
// on/off channel, and that 0 made the kernel drop the trigger.
bool triggered_channel_relit(int index, unsigned before, unsigned after)
{
    const led &record = leds[index];
    for (const channel &ch : channels) {
        if ((record.color & ch.bit) && record.*ch.exist &&
            scaled_brightness(index, ch, before) == 0 && scaled_brightness(index, ch, after) != 0)
            return true;
    }
    return false;
}

} // namespace

LED_EXPORT void plugin_set_global_brightness(unsigned int brightness)
{
    const unsigned before = global_brightness;
    // A kernel drops an LED's trigger when its brightness is set to 0, so
    // the rise from 0 hands the host's triggers back.
    const bool restore = before == 0 && brightness != 0;
    global_brightness = brightness <= 255 ? brightness : 255;

    for (int index = 0; leds[index].name; ++index) {
        const led &record = leds[index];
        show_mask(index, record.color);
        if (record.trigger_active &&
            (restore || triggered_channel_relit(index, before, global_brightness)))
            write_masked_trigger(index, record.color, record.trigger);
    }
}

LED_EXPORT unsigned int plugin_get_global_brightness(void)
{
    return global_brightness;
}
