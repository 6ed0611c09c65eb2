/*
 * Loads the plug-in and looks up its entry points by name, ending the process with status 2 if one
 * is missing, so a constructed object has every pointer set until its destructor unloads the
 * library.
 */
#include "plugin.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

plugin::plugin(const std::string &path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle) {
        std::printf("cannot load %s: %s\n", path.c_str(), dlerror());
        std::exit(2);
    }
    init = symbol<decltype(init)>("plugin_init");
    exit = symbol<decltype(exit)>("plugin_exit");
    set_action = symbol<decltype(set_action)>("plugin_set_action");
    set_trigger = symbol<decltype(set_trigger)>("plugin_set_trigger");
    set_networkled_mode = symbol<decltype(set_networkled_mode)>("plugin_set_networkled_mode");
    set_global_brightness = symbol<decltype(set_global_brightness)>("plugin_set_global_brightness");
    // A data symbol: the address found is used directly as the pointer.
    leds = symbol<struct led *>("leds");
}

plugin::~plugin()
{
    dlclose(handle);
}

// Nothing checks that T fits the symbol.
template <typename T> T plugin::symbol(const char *name)
{
    void *address = dlsym(handle, name);
    if (!address) {
        std::printf("the plug-in lacks %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<T>(address);
}
