// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// drivers/base/core.c (uevent) and drivers/base/power/sysfs.c, with
// Debian's PM_ADVANCED_DEBUG and PM_SLEEP.
#include "server/device_core_files.h"

#include "model/kstrto.h"

#include <cerrno>

namespace {

// Ends in the slash, so its length is also the offset at which the file's own name starts.
const std::string POWER = "power/";

// kobject_synth_uevent: an action, alone or followed by its arguments.
int store_uevent(std::string_view written)
{
    // Without a space or newline, find_first_of gives npos and substr keeps the whole text. Both
    // "add\n" and "add 1 A=B" give "add"; an empty write gives an empty action, which matches
    // nothing below.
    const std::string_view action = written.substr(0, written.find_first_of(" \n"));
    for (const char *known :
         {"add", "remove", "change", "move", "online", "offline", "bind", "unbind"}) {
        // Only the whole word counts, so "added" is refused. Arguments go unchecked, and the full
        // length is returned so that the writer sees nothing left over.
        if (action == known)
            return static_cast<int>(written.size());
    }
    return -EINVAL;
}

} // namespace

// A name added here is at once accepted by is_device_core_file, but reads as "0\n", has mode 0444
// and refuses writes until the functions below give it a case.
const std::vector<const char *> &power_file_names()
{
    static const std::vector<const char *> names = {"async",
                                                    "autosuspend_delay_ms",
                                                    "control",
                                                    "runtime_active_kids",
                                                    "runtime_active_time",
                                                    "runtime_enabled",
                                                    "runtime_status",
                                                    "runtime_suspended_time",
                                                    "runtime_usage"};
    return names;
}

bool is_device_core_file(const std::string &name)
{
    if (name == "uevent")
        return true;
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    if (name.rfind(POWER, 0) != 0)
        return false;
    for (const char *file : power_file_names()) {
        // Compares all that follows the slash: "power/control" matches, "power/" and
        // "power/controls" do not.
        if (name.compare(POWER.size(), std::string::npos, file) == 0)
            return true;
    }
    return false;
}

unsigned device_core_file_mode(const std::string &name)
{
    return name == "uevent" || name == "power/async" || name == "power/autosuspend_delay_ms" ||
                   name == "power/control"
               ? 0644
               : 0444;
}

// Leaves `text` as it was when it returns -EIO. The last branch serves the active_kids,
// active_time and suspended_time counters, but would also answer "0\n" for an unknown name, so
// callers need to check the name first.
int show_device_core_file(const device_core_state &state, const std::string &name,
                          std::string &text)
{
    const bool forbidden = state.runtime_forbidden;
    if (name == "uevent")
        text.clear();
    else if (name == "power/async")
        text = state.async_suspend ? "enabled\n" : "disabled\n";
    else if (name == "power/autosuspend_delay_ms")
        return -EIO; // without autosuspend
    else if (name == "power/control")
        text = forbidden ? "on\n" : "auto\n";
    else if (name == "power/runtime_enabled")
        text = forbidden ? "disabled & forbidden\n" : "disabled\n";
    else if (name == "power/runtime_status")
        text = "unsupported\n";
    else if (name == "power/runtime_usage")
        text = forbidden ? "1\n" : "0\n"; // pm_runtime_forbid holds a reference
    else
        text = "0\n";
    return 0;
}

int store_device_core_file(device_core_state &state, const std::string &name,
                           std::string_view written)
{
    const auto taken = static_cast<int>(written.size());
    if (name == "uevent")
        return store_uevent(written);
    if (name == "power/autosuspend_delay_ms")
        return -EIO;
    // A word that is neither of the two falls through to -EINVAL with the state unchanged.
    if (name == "power/control" && (sysfs_equal(written, "auto") || sysfs_equal(written, "on"))) {
        // Only "auto" or "on" gets here, so not being "on" means "auto".
        state.runtime_forbidden = sysfs_equal(written, "on");
        return taken;
    }
    if (name == "power/async" &&
        (sysfs_equal(written, "enabled") || sysfs_equal(written, "disabled"))) {
        state.async_suspend = sysfs_equal(written, "enabled");
        return taken;
    }
    // Reached by writes to the read-only files too.
    return -EINVAL;
}
