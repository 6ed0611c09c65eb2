// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "device/led_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

// Lists an LED class directory, reads its attribute files and parses their text.
// read_attribute_file() opens a file around read_attribute_fd(), which callers that keep a file
// open use directly; the two parsers take the text as read, final newline included. The listing is
// added to `names`, which is not cleared first.
bool list_led_dir(const std::string &dir, std::vector<std::string> &names, std::string &problem)
{
    DIR *listing = opendir(dir.c_str());
    if (!listing) {
        problem = "cannot read the LED class directory " + dir + ": " + strerror(errno);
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

bool read_attribute_fd(int fd, std::string &text)
{
    text.clear();
    char chunk[4096];
    for (off_t at = 0;;) {
        // pread leaves the descriptor's own offset alone, so each call starts at 0 again; a short
        // read just leads to another, until one returns nothing.
        const ssize_t got = pread(fd, chunk, sizeof chunk, at);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(chunk, static_cast<size_t>(got));
        at += got;
    }
}

bool read_attribute_file(const std::string &path, std::string &text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = read_attribute_fd(fd, text);
    // close() may change errno, which the caller reads after a failure.
    const int error = errno;
    close(fd);
    errno = error;
    return read;
}

bool parse_attribute_number(const std::string &text, unsigned long &value)
{
    std::string digits = text;
    if (!digits.empty() && digits.back() == '\n')
        digits.pop_back();
    guint64 number = 0;
    // Unlike strtoul, this refuses a sign, blanks and an empty string. `value` stays as it was on
    // failure.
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
        // "none [timer]" offers both names and makes timer the active one; a bare "[]" is kept as
        // a name.
        if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
            name = name.substr(1, name.size() - 2);
            list.active = name;
        }
        list.offered.push_back(name);
    }
    g_strfreev(words);
    return list;
}
