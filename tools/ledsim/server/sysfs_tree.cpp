// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/sysfs_tree.h"

#include "server/device_core_files.h"
#include "server/kernfs_order.h"

#include <cerrno>

namespace {

// Maps paths below /sys to nodes and back to directory listings, computed from the board on each
// call rather than kept as a tree. A path is matched against the fixed directories first, then the
// class and device directories, then what lies below them, where the LED's name is looked up on
// the board. Listings collect bare names, sort them and send each full path through the same
// resolver, so a listed entry and a looked-up one get their kind in one place. Nothing here locks:
// the caller holds the served board's lock.
const std::string CLASS_DIR = "/class/leds";
const std::string DEVICE_DIR = "/devices/platform/leds/leds";

struct fixed_directory {
    const char *path;
    std::vector<const char *> entries;
};
// Each name listed needs its own row here or a branch in resolve_sysfs; "/devices/platform/leds"
// lists "leds", which is DEVICE_DIR.
const fixed_directory FIXED_DIRECTORIES[] = {{"/", {"class", "devices"}},
                                             {"/class", {"leds"}},
                                             {"/devices", {"platform"}},
                                             {"/devices/platform", {"leds"}},
                                             {"/devices/platform/leds", {"leds"}}};

struct core_entry {
    const char *name;
    sysfs_kind kind;
};
const core_entry CORE_ENTRIES[] = {{"device", sysfs_kind::device_link},
                                   {"subsystem", sysfs_kind::subsystem_link},
                                   {"power", sysfs_kind::power_directory},
                                   {"uevent", sysfs_kind::device_core_file}};

// An unplugged LED gives null just as an unknown name does, so its paths end in -ENOENT.
sim_led *plugged_led(board &b, const std::string &name)
{
    sim_led *led = find_led(b, name);
    return led && led->plugged ? led : nullptr;
}

// "NAME", "NAME/ENTRY" or "NAME/power/ENTRY" below the device directory.
int resolve_in_device(board &b, const std::string &rest, sysfs_node &n)
{
    const size_t slash = rest.find('/');
    // Without a slash, `slash` is npos and substr takes the whole of `rest` as the name.
    n.led = plugged_led(b, rest.substr(0, slash));
    if (!n.led)
        return -ENOENT;
    n.kind = sysfs_kind::led_directory;
    if (slash == std::string::npos)
        return 0;
    const std::string entry = rest.substr(slash + 1);
    // Comes before CORE_ENTRIES, which also has "uevent" but would leave `core_file` empty.
    if (is_device_core_file(entry)) {
        n.kind = sysfs_kind::device_core_file;
        n.core_file = entry;
        return 0;
    }
    for (const core_entry &e : CORE_ENTRIES) {
        if (entry == e.name) {
            n.kind = e.kind;
            return 0;
        }
    }
    n.file = find_attribute(*n.led, entry);
    if (!n.file)
        return -ENOENT;
    n.kind = sysfs_kind::attribute_file;
    return 0;
}

} // namespace

bool is_directory(sysfs_kind kind)
{
    return kind == sysfs_kind::directory || kind == sysfs_kind::class_directory ||
           kind == sysfs_kind::device_directory || kind == sysfs_kind::led_directory ||
           kind == sysfs_kind::power_directory;
}

bool is_link(sysfs_kind kind)
{
    return kind == sysfs_kind::class_link || kind == sysfs_kind::device_link ||
           kind == sysfs_kind::subsystem_link;
}

int resolve_sysfs(board &b, const char *path, sysfs_node &n)
{
    // Clears what an earlier lookup left, so `path` must not point into `n.path`. After -ENOENT
    // the node may be partly filled.
    n = {};
    n.path = path;
    for (const fixed_directory &d : FIXED_DIRECTORIES) {
        if (n.path == d.path)
            return 0;
    }
    if (n.path == CLASS_DIR) {
        n.kind = sysfs_kind::class_directory;
        return 0;
    }
    if (n.path == DEVICE_DIR) {
        n.kind = sysfs_kind::device_directory;
        return 0;
    }
    // The slash in the prefix keeps "/class/ledsx" out. All that follows is taken as the LED's
    // name, so nothing is resolved through the link.
    if (n.path.rfind(CLASS_DIR + "/", 0) == 0) {
        n.kind = sysfs_kind::class_link;
        n.led = plugged_led(b, n.path.substr(CLASS_DIR.size() + 1));
        return n.led ? 0 : -ENOENT;
    }
    if (n.path.rfind(DEVICE_DIR + "/", 0) == 0)
        return resolve_in_device(b, n.path.substr(DEVICE_DIR.size() + 1), n);
    return -ENOENT;
}

std::vector<std::pair<std::string, sysfs_node>> sysfs_entries(board &b, const sysfs_node &dir)
{
    std::vector<std::string> names;
    switch (dir.kind) {
    case sysfs_kind::directory:
        for (const fixed_directory &d : FIXED_DIRECTORIES) {
            if (dir.path == d.path)
                names.assign(d.entries.begin(), d.entries.end());
        }
        break;
    case sysfs_kind::class_directory:
    case sysfs_kind::device_directory:
        for (const sim_led &led : b.leds) {
            if (led.plugged)
                names.push_back(led.name);
        }
        break;
    case sysfs_kind::led_directory:
        for (const core_entry &e : CORE_ENTRIES)
            names.emplace_back(e.name);
        for (const led_attribute *a : attributes_of(*dir.led))
            names.emplace_back(a->name);
        break;
    case sysfs_kind::power_directory:
        names.assign(power_file_names().begin(), power_file_names().end());
        break;
    default:
        break;
    }
    sort_as_kernfs(names);
    std::vector<std::pair<std::string, sysfs_node>> entries;
    // The root already ends in a slash; "//class" would match no row.
    const std::string prefix = dir.path == "/" ? "/" : dir.path + "/";
    for (std::string &name : names) {
        sysfs_node n;
        resolve_sysfs(b, (prefix + name).c_str(), n);
        entries.emplace_back(std::move(name), std::move(n));
    }
    return entries;
}

std::string sysfs_link_target(const sysfs_node &n)
{
    // From /class/leds, two steps up reach the root.
    if (n.kind == sysfs_kind::class_link)
        return "../.." + DEVICE_DIR + "/" + n.led->name;
    // From /devices/platform/leds/leds/NAME, three steps up reach /devices/platform.
    if (n.kind == sysfs_kind::device_link)
        return "../../../leds";
    // Five steps up from the LED's directory reach the root. Any kind not handled above ends here,
    // so callers check is_link first.
    return "../../../../../class/leds";
}
