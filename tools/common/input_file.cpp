// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than hours of a blinking board's trace.
constexpr size_t MAX_INPUT_BYTES = size_t{256} << 20;

} // namespace

bool read_input_file(const char *path, std::string &text, std::string &problem)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string(path) + ": " + strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    ssize_t length = 0;
    while ((length = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= MAX_INPUT_BYTES)
        text.append(buffer, static_cast<size_t>(length));
    const int error = errno;
    close(fd);
    if (length < 0)
        problem = std::string(path) + ": " + strerror(error);
    else if (text.size() > MAX_INPUT_BYTES)
        problem = std::string(path) + ": larger than " + std::to_string(MAX_INPUT_BYTES >> 20) +
                  " MiB, not a file of ledsim's";
    else
        return true;
    return false;
}
