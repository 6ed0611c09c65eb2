// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "fake_board.h"

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

// Builds a board of fake LEDs in a umockdev testbed, where tests can break, read and empty its
// attribute files. The constructor first proves that the redirection of /sys is in force, then add
// and add_led create devices through umockdev. The fault makers, read and clear_writes go round
// the redirection and reach the same files through real_path. open_files uses the same real root
// to tell the board's descriptors from others.
std::string kernel_led(const std::string &name, char channel)
{
    switch (channel) {
    case 'r':
        return name + ":red";
    case 'g':
        return name + ":green";
    case 'b':
        return name + ":blue";
    default:
        throw std::invalid_argument("channel must be r, g or b");
    }
}

fake_board::fake_board() : testbed_(umockdev_testbed_new())
{
    gchar *dir = umockdev_testbed_get_sys_dir(testbed_);
    sys_dir_ = dir;
    g_free(dir);

    // Refuse to run on the real /sys: the preload must redirect it.
    struct stat real_sys, seen_sys;
    // Inode and device number together identify a directory, so they agree only when "/sys" and
    // the testbed's own path lead to the same place.
    if (stat(sys_dir_.c_str(), &real_sys) != 0 || stat("/sys", &seen_sys) != 0 ||
        real_sys.st_ino != seen_sys.st_ino || real_sys.st_dev != seen_sys.st_dev)
        throw std::runtime_error("umockdev preload is not active: refusing to touch /sys");
}

fake_board::~fake_board()
{
    g_object_unref(testbed_);
}

fake_board &fake_board::add(const std::string &led, const std::string &max)
{
    // The first closing nullptr ends the attribute pairs and the second ends the empty list of
    // properties; the call needs both.
    gchar *path = umockdev_testbed_add_device(testbed_, "leds", led.c_str(), nullptr, "brightness",
                                              "0\n", "max_brightness", max.c_str(), "trigger",
                                              "[none] timer heartbeat\n", nullptr, nullptr);
    if (!path)
        throw std::runtime_error("cannot add " + led);
    g_free(path);
    return *this;
}

fake_board &fake_board::add_led(const std::string &name, const std::string &channels,
                                const std::string &max)
{
    // A letter other than r, g or b throws from kernel_led, after the channels before it were
    // added.
    for (char c : channels)
        add(kernel_led(name, c), max);
    return *this;
}

std::string fake_board::real_path(const std::string &led, const std::string &attribute) const
{
    return sys_dir_ + "/devices/" + led + "/" + attribute;
}

void fake_board::remove(const std::string &led, const std::string &attribute)
{
    ::unlink(real_path(led, attribute).c_str());
}

void fake_board::make_directory(const std::string &led, const std::string &attribute)
{
    // mkdir fails on a name that exists, so the file goes first. unlink does not remove a
    // directory, so a second call for the same attribute throws.
    remove(led, attribute);
    if (mkdir(real_path(led, attribute).c_str(), 0755) != 0)
        throw std::runtime_error("cannot make directory for " + led + "/" + attribute);
}

void fake_board::link_to_dev_full(const std::string &led, const std::string &attribute)
{
    remove(led, attribute);
    if (symlink("/dev/full", real_path(led, attribute).c_str()) != 0)
        throw std::runtime_error("cannot link " + led + "/" + attribute);
}

std::string fake_board::read(const std::string &led, const std::string &attribute) const
{
    // A file that is missing and one that is empty both read as "".
    std::ifstream in(real_path(led, attribute), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void fake_board::clear_writes() const
{
    DIR *devices = opendir((sys_dir_ + "/devices").c_str());
    if (!devices)
        return;
    while (const dirent *entry = readdir(devices)) {
        if (entry->d_name[0] == '.')
            continue;
        for (const char *attribute : {"brightness", "trigger"}) {
            const std::string path = real_path(entry->d_name, attribute);
            struct stat status;
            // Leave faults (directories, links) as they are.
            if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
                if (truncate(path.c_str(), 0) != 0)
                    throw std::runtime_error("cannot empty " + path);
        }
    }
    closedir(devices);
}

int fake_board::open_files() const
{
    int count = 0;
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        throw std::runtime_error("cannot list /proc/self/fd");
    while (const dirent *entry = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // readlink adds no terminating NUL, hence the explicit length. rfind from position 0 is a
        // prefix test, so a file unlinked while open still counts: its link keeps the path and
        // gains " (deleted)" at the end.
        if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(sys_dir_, 0) == 0)
            ++count;
    }
    closedir(fds);
    return count;
}
