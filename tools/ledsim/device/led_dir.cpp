// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "device/led_dir.h"

#include "common/text_escape.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

// Appends to `names` and checks no entry for being an LED; find_leds leaves out those without a
// readable max_brightness. The order is by byte, so "led10" comes before "led2".
bool list_led_dir(const std::string &dir, std::vector<std::string> &names, std::string &problem)
{
    DIR *listing = opendir(dir.c_str());
    if (!listing) {
        problem = "cannot read the LED class directory " + escaped(dir) + ": " + strerror(errno);
        return false;
    }
    while (const dirent *entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return true;
}

int open_attribute(const std::string &path, std::string &why)
{
    // O_NONBLOCK keeps a FIFO without a writer from holding up the open, and O_CLOEXEC keeps the
    // descriptor out of the command sample_device starts. O_NOFOLLOW judges only the last part of
    // the path, so an LED directory that is itself a link still opens.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat file;
    if (fd < 0 || fstat(fd, &file) != 0) {
        // Set before close, which may change errno.
        why = errno == ELOOP ? "is a symlink, no attribute file"
                             : std::string("cannot be read: ") + strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // The open file is checked, not its path, so what was checked is what gets read. The caller
    // has to close it.
    if (S_ISREG(file.st_mode))
        return fd;
    close(fd);
    why = S_ISFIFO(file.st_mode)  ? "is a FIFO, no attribute file"
          : S_ISDIR(file.st_mode) ? "is a directory, no attribute file"
                                  : "is a device or socket, no attribute file";
    return -1;
}

bool read_attribute_fd(int fd, std::string &text, std::string &why)
{
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // One byte more than a page tells a longer file.
    text.resize(page + 1);
    size_t at = 0;
    while (at < text.size()) {
        // pread leaves the descriptor's own position alone, so the sampler can read the same open
        // file at each sample without seeking back.
        const ssize_t got = pread(fd, &text[at], text.size() - at, static_cast<off_t>(at));
        if (got < 0) {
            why = std::string("cannot be read: ") + strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        at += static_cast<size_t>(got);
    }
    // With pages of 4096 bytes, a file of 4096 passes and a longer one fails. `text` means
    // something only when the result is true.
    text.resize(at);
    if (text.size() <= page)
        return true;
    why = "is longer than a page, no attribute file";
    return false;
}

bool read_attribute_file(const std::string &path, std::string &text, std::string &why)
{
    const int fd = open_attribute(path, why);
    if (fd < 0)
        return false;
    const bool read = read_attribute_fd(fd, text, why);
    close(fd);
    return read;
}

bool parse_attribute_number(const std::string &text, unsigned long &value)
{
    std::string digits = text;
    // One newline at most comes off: "255\n" gives 255, while "255\n\n", "" and "+5" are refused.
    if (!digits.empty() && digits.back() == '\n')
        digits.pop_back();
    guint64 number = 0;
    if (!g_ascii_string_to_unsigned(digits.c_str(), 10, 0, G_MAXULONG, &number, nullptr))
        return false;
    value = number;
    return true;
}

trigger_list parse_trigger_list(const std::string &text)
{
    trigger_list list;
    char **words = g_strsplit_set(text.c_str(), " \n", -1);
    for (char **word = words; *word; ++word) {
        std::string name = *word;
        if (name.empty())
            continue;
        // "none [timer] heartbeat\n" gives `active` "timer" and offers all three without brackets.
        // A bare "[]" stays a name like the others.
        if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
            name = name.substr(1, name.size() - 2);
            list.active = name;
        }
        list.offered.push_back(name);
    }
    g_strfreev(words);
    return list;
}
