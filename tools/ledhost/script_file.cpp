// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "script_file.h"

#include "command.h"
#include "common/text_escape.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any hand-written script; /dev/zero must not fill the memory.
constexpr size_t LARGEST_SCRIPT = 1 << 20;

[[noreturn]] void refuse(const std::string &name, const std::string &why)
{
    // Never returns, so callers can go on as if the step they tested had succeeded.
    throw input_error("cannot read the script " + escaped(script_source(name), PATH_MAX) + ": " +
                      why);
}

// Closes a descriptor this file opened; standard input stays open.
struct opened {
    int fd;
    ~opened()
    {
        // The comparison also passes over the -1 of a failed open.
        if (fd > STDIN_FILENO)
            close(fd);
    }
};

} // namespace

std::string script_source(const std::string &name)
{
    return name == "-" ? "standard input" : name;
}

std::string read_script(const std::string &name)
{
    const opened file{name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC)};
    // When refuse throws, here or further down, the destructor of file closes what was opened.
    if (file.fd < 0)
        refuse(name, std::strerror(errno));
    struct stat status;
    if (fstat(file.fd, &status) != 0)
        refuse(name, std::strerror(errno));
    // Opening a directory read-only succeeds, so it is caught here with a clear reason rather than
    // at the first read.
    if (S_ISDIR(status.st_mode))
        refuse(name, "it is a directory");
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t got = read(file.fd, block, sizeof block);
        // A signal arrived before any data did; nothing is lost by reading again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(name, std::strerror(errno));
        if (got == 0)
            return text;
        // Tested before appending, so text never grows past the limit; a script of exactly 1 MiB
        // is accepted.
        if (text.size() + static_cast<size_t>(got) > LARGEST_SCRIPT)
            refuse(name, "larger than 1 MiB");
        text.append(block, static_cast<size_t>(got));
    }
}
