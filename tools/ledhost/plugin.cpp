#include "plugin.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// By soname: the build tree's ledhost carries the plug-in's build directory
// as its run path, and an installed one finds the installed plug-in.
constexpr const char *DEFAULT_PLUGIN = "libled_lib.so.1";

template <typename function>
void resolve(void *handle, const char *name, function &slot, std::string &missing)
{
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        missing += std::string(missing.empty() ? "" : ", ") + name;
        return;
    }
    // POSIX guarantees that a function's address survives this round trip.
    std::memcpy(&slot, &symbol, sizeof slot);
}

} // namespace

plugin::plugin(const std::string &path)
{
    const std::string file = path.empty() ? DEFAULT_PLUGIN : path;
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw plugin_error(std::string("cannot load the plug-in: ") + dlerror());
    std::string missing;
    resolve(handle, "plugin_init", init, missing);
    resolve(handle, "plugin_exit", exit, missing);
    resolve(handle, "plugin_set_action", set_action, missing);
    resolve(handle, "plugin_set_trigger", set_trigger, missing);
    resolve(handle, "plugin_set_networkled_mode", set_networkled_mode, missing);
    resolve(handle, "plugin_set_global_brightness", set_global_brightness, missing);
    resolve(handle, "plugin_get_global_brightness", get_global_brightness, missing);
    resolve(handle, "plugin_set_green_powerled_control", set_green_powerled_control, missing);
    if (!missing.empty()) {
        dlclose(handle);
        throw plugin_error(file + " is not the LED plug-in: it lacks " + missing);
    }
}

plugin::~plugin()
{
    dlclose(handle);
}
