// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr const char *PLUGIN_SONAME = "libled_lib.so.1";

// The plug-in beside this program (the build links it there), else the
// installed one through the normal library search.
std::string default_path()
{
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        const std::string path(exe, static_cast<size_t>(length));
        const std::string beside = path.substr(0, path.rfind('/') + 1) + PLUGIN_SONAME;
        if (access(beside.c_str(), F_OK) == 0)
            return beside;
    }
    return PLUGIN_SONAME;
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
    // dlopen would search the library path for a name without a slash
    // (loading, say, the C library): a name is a file here.
    const std::string file = path.empty()                          ? default_path()
                             : path.find('/') == std::string::npos ? "./" + path
                                                                   : path;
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
