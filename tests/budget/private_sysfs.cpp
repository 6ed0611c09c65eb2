/*
 * Gives the process its own /sys/class/leds, made of plain files on a tmpfs, and fills it with LED
 * directories. Constructing a board enters the namespace, which happens once per process, and then
 * empties the directory, so all boards share one directory and a new one wipes what the last one
 * made. The add functions return the board so that calls chain.
 */
#include "private_sysfs.h"

#include "led_plugin.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <system_error>
#include <unistd.h>

namespace {

const std::filesystem::path LEDS_DIR = "/sys/class/leds";

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    out.close();
    // Tested after the close, since buffered text may fail to be written only then.
    if (!out)
        fail("cannot write " + path);
}

} // namespace

void enter_private_sysfs()
{
    static bool entered = false;
    if (entered)
        return;

    // Read before unshare: until the maps are written, the new user namespace shows the overflow
    // ids instead.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        fail("unshare");
    // Without privileges the kernel refuses gid_map until setgroups is denied, so this comes
    // first.
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    // Keep the mounts below from reaching the namespace this one came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("making / private");
    if (mount("tmpfs", "/sys/class", "tmpfs", 0, "mode=0755") != 0)
        fail("mounting a tmpfs on /sys/class");
    std::filesystem::create_directory(LEDS_DIR);
    entered = true;
}

private_board::private_board()
{
    enter_private_sysfs();
    for (const auto &entry : std::filesystem::directory_iterator(LEDS_DIR))
        std::filesystem::remove_all(entry.path());
}

private_board &private_board::add_led(const std::string &name, const std::string &channels)
{
    for (char c : channels) {
        const char *colour = c == 'r' ? "red" : c == 'g' ? "green" : c == 'b' ? "blue" : nullptr;
        if (!colour)
            throw std::invalid_argument("channel must be r, g or b");
        const std::filesystem::path dir = LEDS_DIR / (name + ":" + colour);
        std::filesystem::create_directory(dir);
        write_file(dir / "brightness", "0\n");
        write_file(dir / "max_brightness", "255\n");
        write_file(dir / "trigger", "[none] timer heartbeat\n");
    }
    return *this;
}

private_board &private_board::add_full()
{
    // The table ends at a record whose name is null.
    for (const led *record = leds; record->name; ++record)
        add_led(record->name);
    return *this;
}
