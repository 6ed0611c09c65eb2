// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "private_sysfs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives the process its own /sys/class/leds and fills it with the board a test describes.
// enter_private_sysfs has to come first: it mounts the tmpfs that build_board then empties and
// fills, as often as a new layout is wanted. The name tables turn record and channel indexes into
// directory names, so their order decides which LED an index means. A failed step ends in fail,
// which aborts, so no test goes on with half a board.
const char *const record_names[21] = {
    "default",   "status",    "power",      "network", "wireless",      "audioconnector",
    "tally",     "amplifier", "indication", "dummy",   "battery",       "wifi",
    "mute",      "sd",        "helmet",     "charge",  "recording_top", "recording_front",
    "operation", "sata",      "status2"};
// In the same order as the letters "rgb" in add_led, which uses a letter's position as the channel
// index.
const char *const channel_names[3] = {"red", "green", "blue"};

namespace {

// Prints errno, so it has to follow the failed call before another one changes it.
[[noreturn]] void fail(const char *what, const std::string &detail = "")
{
    fprintf(stderr, "private sysfs: %s %s: %s\n", what, detail.c_str(), strerror(errno));
    abort();
}

void write_text(const std::string &path, const std::string &text)
{
    // The text goes out in a single write and a short one counts as failure; the kernel accepts an
    // ID map only in one write.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        fail("cannot write", path);
    close(fd);
}

void make_attribute(const std::string &path, file_kind kind, const std::string &text)
{
    switch (kind) {
    case file_kind::regular:
        write_text(path, text);
        break;
    case file_kind::absent:
        break;
    case file_kind::directory:
        if (mkdir(path.c_str(), 0755) != 0)
            fail("cannot make directory", path);
        break;
    case file_kind::dev_full:
        // The link leads out of the tmpfs, so MS_NODEV on that mount does not keep /dev/full from
        // being opened.
        if (symlink("/dev/full", path.c_str()) != 0)
            fail("cannot link", path);
        break;
    }
}

int remove_entry(const char *path, const struct stat *, int, FTW *entry)
{
    // Level 0 is /sys/class/leds itself, which stays.
    if (entry->level > 0 && remove(path) != 0)
        fail("cannot remove", path);
    // Any other value would end the walk early and make nftw's result nonzero.
    return 0;
}

} // namespace

std::string attribute_path(int record, int channel, const char *attribute)
{
    return std::string("/sys/class/leds/") + record_names[record] + ":" + channel_names[channel] +
           "/" + attribute;
}

board_layout &board_layout::add_led(const std::string &name, const std::string &channels)
{
    int record = 0;
    while (record < 21 && name != record_names[record])
        ++record;
    if (record == 21)
        fail("no such LED", name);
    static const char letters[] = "rgb";
    for (char c : channels) {
        // strchr also finds the terminating NUL, which would give index 3, one past the last
        // channel; a NUL in `channels` is therefore refused first.
        const char *at = c ? strchr(letters, c) : nullptr;
        if (!at)
            fail("channels are r, g and b, not", channels);
        // Replaces what the layout held for this channel, so faults have to be set after add_led.
        files[record][at - letters] = kernel_led_files{};
    }
    return *this;
}

board_layout board_layout::full()
{
    board_layout layout;
    for (const char *name : record_names)
        layout.add_led(name);
    return layout;
}

void enter_private_sysfs()
{
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    // Read before unshare: in the new namespace both IDs show as the overflow ID until the maps
    // are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        fail("cannot enter a user and mount namespace");
    // Without privileges outside the namespace, the kernel refuses gid_map until setgroups is
    // denied. With uid 1000 the next line writes "0 1000 1": root in here is user 1000 outside.
    write_text("/proc/self/setgroups", "deny");
    write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    // Nothing mounted here may reach the system's own mount table.
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("cannot make the mounts private");
    // Over all of /sys: a path through sysfs would slow every lookup.
    if (mount("none", "/sys", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
        fail("cannot mount a tmpfs over", "/sys");
    if (mkdir("/sys/class", 0755) != 0)
        fail("cannot make", "/sys/class");
    if (mkdir("/sys/class/leds", 0755) != 0)
        fail("cannot make", "/sys/class/leds");
}

// FTW_DEPTH hands over a directory after its contents, so remove finds it empty; FTW_PHYS keeps
// the walk from following a link to /dev/full, and the link itself is removed.
void build_board(const board_layout &layout)
{
    // Removed file by file: a fresh mount each time would serialise the
    // workers on the kernel's mount lock.
    if (nftw("/sys/class/leds", remove_entry, 8, FTW_DEPTH | FTW_PHYS) != 0)
        fail("cannot clear", "/sys/class/leds");
    for (int record = 0; record < 21; ++record) {
        for (int channel = 0; channel < 3; ++channel) {
            const std::optional<kernel_led_files> &files = layout.files[record][channel];
            if (!files)
                continue;
            const std::string dir = std::string("/sys/class/leds/") + record_names[record] + ":" +
                                    channel_names[channel];
            if (mkdir(dir.c_str(), 0755) != 0)
                fail("cannot make", dir);
            make_attribute(dir + "/brightness", files->brightness, "0\n");
            make_attribute(dir + "/trigger", files->trigger, "[none] timer heartbeat\n");
            // max_text counts only for a regular file; the other kinds ignore it.
            make_attribute(dir + "/max_brightness", files->max_brightness, files->max_text);
        }
    }
}
