#pragma once

#include "led_plugin.h"

#include <string>

// The plug-in loaded as the host service loads it: by dlopen, with each
// entry point looked up by its name.
class plugin {
public:
    explicit plugin(const std::string &path);
    ~plugin();
    plugin(const plugin &) = delete;
    plugin &operator=(const plugin &) = delete;

    decltype(&::plugin_init) init;
    decltype(&::plugin_exit) exit;
    decltype(&::plugin_set_action) set_action;
    decltype(&::plugin_set_trigger) set_trigger;
    decltype(&::plugin_set_networkled_mode) set_networkled_mode;
    decltype(&::plugin_set_global_brightness) set_global_brightness;
    struct led *leds;

private:
    void *handle;
    template <typename T> T symbol(const char *name);
};
