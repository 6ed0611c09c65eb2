// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* A library that looks like the plug-in but lacks plugin_exit and
 * plugin_set_trigger: the host must refuse it, naming both. */
void plugin_init(void);
int plugin_set_action(int id, int code);
int plugin_set_networkled_mode(int mode);
void plugin_set_global_brightness(unsigned int brightness);
unsigned int plugin_get_global_brightness(void);
void plugin_set_green_powerled_control(void);

void plugin_init(void) {}

int plugin_set_action(int id, int code)
{
    return id + code >= 0;
}

int plugin_set_networkled_mode(int mode)
{
    return mode >= 0;
}

void plugin_set_global_brightness(unsigned int brightness)
{
    (void)brightness;
}

unsigned int plugin_get_global_brightness(void)
{
    return 255;
}

void plugin_set_green_powerled_control(void) {}
