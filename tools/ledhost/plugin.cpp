#include "plugin.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// Where the build puts the plug-in, seen from this program in the build tree.
constexpr const char *BUILT_BESIDE = "/../../src/libled_lib.so";
constexpr const char *INSTALLED = "libled_lib.so.1";

std::string default_path()
{
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        std::string dir(exe, static_cast<size_t>(length));
        std::string beside = dir.substr(0, dir.rfind('/')) + BUILT_BESIDE;
        if (access(beside.c_str(), F_OK) == 0)
            return beside;
    }
    return INSTALLED;
}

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
    const std::string file = path.empty() ? default_path() : path;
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
