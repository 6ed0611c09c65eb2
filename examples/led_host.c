/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: 2026 The led_lib authors */
/* A host LED service in one page, to copy from: it loads the LED plug-in at
 * run time, resolves its eight entry points, starts it, lights the power LED
 * red, and stops it again.
 *
 *   cc -o led_host led_host.c -ldl && ./led_host
 *
 * The plug-in logs its failures to syslog under the host's identity, and
 * answers 0 when an LED is not fitted. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>

struct led_plugin {
    void (*init)(void);
    void (*exit)(void);
    int (*set_action)(int id, int code);
    void (*set_trigger)(int id, const char *trigger, int code);
    int (*set_networkled_mode)(int mode);
    void (*set_global_brightness)(unsigned int brightness);
    unsigned int (*get_global_brightness)(void);
    void (*set_green_powerled_control)(void);
};

/* Stores the address of `name` in `slot`, a function pointer of `size` bytes. */
static int resolve(void *handle, const char *name, void *slot, size_t size)
{
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        fprintf(stderr, "led_host: the plug-in lacks %s\n", name);
        return 0;
    }
    /* POSIX: a function's address survives the round trip through void *. */
    memcpy(slot, &symbol, size);
    return 1;
}

#define RESOLVE(handle, plugin, entry)                                                             \
    resolve(handle, "plugin_" #entry, &(plugin).entry, sizeof((plugin).entry))

int main(void)
{
    struct led_plugin p;
    void *handle = dlopen("libled_lib.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "led_host: %s\n", dlerror());
        return 1;
    }
    /* & rather than &&: each missing entry point is named. */
    if (!(RESOLVE(handle, p, init) & RESOLVE(handle, p, exit) & RESOLVE(handle, p, set_action) &
          RESOLVE(handle, p, set_trigger) & RESOLVE(handle, p, set_networkled_mode) &
          RESOLVE(handle, p, set_global_brightness) & RESOLVE(handle, p, get_global_brightness) &
          RESOLVE(handle, p, set_green_powerled_control))) {
        dlclose(handle);
        return 1;
    }

    /* The plug-in never opens the log: the host names itself. */
    openlog("led_host", LOG_PID, LOG_DAEMON);
    p.init();
    /* LED 2 is "power", colour code 3 is red. */
    const int handled = p.set_action(2, 3);
    printf("plugin_set_action(2, 3) = %d\n", handled);
    p.exit();
    closelog();
    dlclose(handle);
    return handled ? 0 : 1;
}
