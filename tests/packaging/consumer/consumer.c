// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* Links to the installed plug-in: an entry point and the table (a copy
 * relocation in the host). */
#include <led_plugin.h>
#include <string.h>

int main(void)
{
    return plugin_get_global_brightness() == 255 && strcmp(leds[2].name, "power") == 0 ? 0 : 1;
}
