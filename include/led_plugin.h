// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* The LED plug-in's interface for a host LED service.
 *
 * Call plugin_init() once after loading, then any operation one call at a
 * time from one thread, then plugin_exit(). After plugin_exit() only
 * plugin_init() may be called again. Failures are logged to syslog at the
 * host's identity and facility; no call reports an error except the 0
 * result of plugin_set_action() and plugin_set_networkled_mode().
 */
#ifndef LED_PLUGIN_H
#define LED_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One logical LED: up to three single-colour kernel LEDs, "NAME:red",
 * "NAME:green" and "NAME:blue". Filled by plugin_init(); a host may read it
 * but must never write it. */
struct led {
    const char *name;
    int id;
    int red_brightness_fd;
    int green_brightness_fd;
    int blue_brightness_fd;
    int red_trigger_fd;
    int green_trigger_fd;
    int blue_trigger_fd;
    int red_exist;
    int green_exist;
    int blue_exist;
    char *red_brightness_path;
    char *green_brightness_path;
    char *blue_brightness_path;
    char *red_trigger_path;
    char *green_trigger_path;
    char *blue_trigger_path;
    int trigger_support;
    int trigger_active;
    uint8_t color; /* bit 1 red, 2 green, 4 blue */
    char *trigger;
    int red_max_brightness;
    int green_max_brightness;
    int blue_max_brightness;
};

/* 21 LEDs indexed by record number, then a terminator whose name is NULL. */
extern struct led leds[];

/* Finds the channels in /sys/class/leds, opens their files and reads their
 * maxima. Writes nothing to any LED. Brightness returns to 255. */
void plugin_init(void);

/* Closes every file and releases every string the table holds. */
void plugin_exit(void);

/* Shows LED `id` (0 to 22; 21 is "status" alone, 22 is "status2", 1 both)
 * in colour `code` (0 to 9) at the global brightness, taking it back from
 * any host trigger. Returns 1 when handled, 0 when the LED is not present
 * or an argument is out of range. */
int plugin_set_action(int id, int code);

/* Hands the channels of LED `id` selected by colour `code` to the kernel
 * trigger `trigger`; the others get "none". Remembered: the kernel drops a
 * trigger when 0 is written to the LED, so a change of the global
 * brightness that lights one of those channels again from 0 gives the
 * trigger back. */
void plugin_set_trigger(int id, const char *trigger, int code);

/* Puts the "network" LED under the network triggers (mode non-zero) or
 * none (mode 0). Returns 1 when handled, 0 when the LED is not present. */
int plugin_set_networkled_mode(int mode);

/* Sets the global brightness (values above 255 become 255) and redraws
 * every LED from its last colour. */
void plugin_set_global_brightness(unsigned int brightness);

/* The global brightness, 0 to 255; 255 until first set. */
unsigned int plugin_get_global_brightness(void);

/* Kept for hosts that call it; does nothing. */
void plugin_set_green_powerled_control(void);

#ifdef __cplusplus
}
#endif

#endif
