// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* A plug-in with all eight entry points that logs at a priority of its
 * choosing and touches no file: plugin_init informs, with a control
 * character and a byte that is not UTF-8; plugin_set_action warns;
 * plugin_set_trigger reports an error. */
#include <led_plugin.h>
#include <syslog.h>

void plugin_init(void)
{
    syslog(LOG_INFO, "started \033[31mred \377");
}

void plugin_exit(void) {}

int plugin_set_action(int id, int code)
{
    syslog(LOG_WARNING, "LED %d colour %d is a guess", id, code);
    return 1;
}

void plugin_set_trigger(int id, const char *trigger, int code)
{
    syslog(LOG_ERR, "LED %d cannot take %s for %d", id, trigger, code);
}

int plugin_set_networkled_mode(int mode)
{
    return mode;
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
