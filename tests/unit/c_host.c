// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* A plain C host: the public header must compile as C and link as is. */
#include "led_plugin.h"

int main(void)
{
    plugin_set_green_powerled_control();
    return plugin_get_global_brightness() == 255 && leds[0].id == 0 ? 0 : 1;
}
