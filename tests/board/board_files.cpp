// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "board_files.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string.h>
#include <unistd.h>

// Reads and writes LED attribute files and the board's trace for the tests. Transfers start at
// offset 0 unless write_file is given another, so a held descriptor can be used again without a
// seek. new_writes keeps its place in the trace between calls.
std::string attribute_path(const std::string &led, const char *attribute)
{
    return "/sys/class/leds/" + led + "/" + attribute;
}

int open_file(const std::string &path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int write_fd(int fd, const std::string &bytes)
{
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), 0);
    return n < 0 ? -errno : static_cast<int>(n);
}

int read_fd(int fd, std::string &text)
{
    char buffer[4096];
    // One read of at most 4096 bytes; anything longer is cut there.
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return -errno;
    text.assign(buffer, static_cast<size_t>(n));
    return static_cast<int>(n);
}

// The plug-in's way: write-only and synchronous.
int write_file(const std::string &path, const std::string &bytes, off_t offset)
{
    const int fd = open_file(path, O_WRONLY | O_SYNC);
    if (fd < 0)
        return fd;
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
    // Taken before close, which may change errno.
    const int result = n < 0 ? -errno : static_cast<int>(n);
    close(fd);
    return result;
}

int read_file(const std::string &path, std::string &text)
{
    const int fd = open_file(path, O_RDONLY);
    if (fd < 0)
        return fd;
    const int result = read_fd(fd, text);
    close(fd);
    return result;
}

std::string contents(const std::string &path)
{
    std::string text;
    const int result = read_file(path, text);
    // A missing file gives "-ENOENT", which a test can compare like any other content.
    return result < 0 ? std::string("-") + strerrorname_np(-result) : text;
}

std::string trace_text()
{
    const char *path = getenv("BOARD_TRACE");
    std::ifstream in(path ? path : "");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> new_writes()
{
    // Counts the trace lines already passed, writes or not; each call reads the whole trace again
    // and skips that many.
    static size_t seen = 0;
    std::istringstream lines(trace_text());
    std::vector<std::string> writes;
    size_t index = 0;
    for (std::string line; std::getline(lines, line); ++index) {
        // In "0.5 write a" the space is at 3, so kind is 4 and the text kept starts at 10: "a".
        const size_t kind = line.find(' ') + 1;
        if (index >= seen && line.compare(kind, 6, "write ") == 0)
            writes.push_back(line.substr(kind + 6));
    }
    seen = index;
    return writes;
}
