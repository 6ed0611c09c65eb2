// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "syslog_sink.h"

#include "sysfs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr const char *log_socket = "/dev/log";

// A sender blocks once this many messages wait unread, and the messages of
// a whole run of the tool are read only after it: room for them all.
int make_socket()
{
    write_file("/proc/sys/net/unix/max_dgram_qlen", "4096");
    return socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}
} // namespace

syslog_sink::syslog_sink() : fd(make_socket())
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", log_socket);
    unlink(log_socket);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::printf("cannot listen on %s: %s\n", log_socket, std::strerror(errno));
        std::exit(2);
    }
}

syslog_sink::~syslog_sink()
{
    close(fd);
    unlink(log_socket);
}

std::vector<std::string> syslog_sink::take()
{
    std::vector<std::string> messages;
    char datagram[1024];
    ssize_t length;
    while ((length = recv(fd, datagram, sizeof datagram, 0)) > 0) {
        // "<PRI>Mmm dd hh:mm:ss ident[pid]: message"
        const std::string line(datagram, static_cast<size_t>(length));
        const size_t start = line.find(": ");
        messages.push_back(start == std::string::npos ? line : line.substr(start + 2));
    }
    return messages;
}
