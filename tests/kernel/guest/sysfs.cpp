// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "sysfs.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Reads and writes LED settings as plain files under /sys/class/leds, building each path from the
// LED's name.
std::string led_attribute_path(const std::string &led, const std::string &attribute)
{
    return "/sys/class/leds/" + led + "/" + attribute;
}

std::string active_trigger(const std::string &led)
{
    std::ifstream file(led_attribute_path(led, "trigger"));
    std::string entry;
    // Words are split at blanks, so "none [timer]" gives "[timer]" second; a file that cannot be
    // opened ends the loop at once.
    while (file >> entry)
        if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']')
            return entry.substr(1, entry.size() - 2);
    return "(unreadable)";
}

bool led_directory_exists(const std::string &led)
{
    struct stat status {};
    return stat(("/sys/class/leds/" + led).c_str(), &status) == 0;
}

int write_file(const std::string &path, const std::string &text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // errno is saved before close, which may overwrite it.
    const int error = written ? 0 : errno;
    close(fd);
    return error;
}
