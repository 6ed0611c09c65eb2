// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "control.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t MAX_MESSAGE = 512;
constexpr time_t REPLY_TIMEOUT_SECONDS = 10;

bool socket_address(const std::string &path, sockaddr_un &address)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A logical LED name ("power") stands for all its channels ("power:red",
// "power:green", ...); a kernel LED name for itself.
bool matches(const sim_led &led, const std::string &name)
{
    return led.name == name ||
           (name.find(':') == std::string::npos &&
            g_str_has_prefix(led.name.c_str(), name.c_str()) && led.name[name.size()] == ':');
}

std::string carry_out(served_board &board, const std::string &request)
{
    const size_t space = request.find(' ');
    const std::string verb = request.substr(0, space);
    const std::string name = space == std::string::npos ? "" : request.substr(space + 1);
    if (verb != "plug" && verb != "unplug")
        return "unknown request “" + verb + "”";
    bool found = false;
    for (sim_led &led : board.state.leds) {
        if (!matches(led, name))
            continue;
        found = true;
        if (verb == "unplug" && led.plugged)
            unplug_led(led);
        else if (verb == "plug" && !led.plugged)
            plug_led(led);
    }
    if (!found)
        return "the board has no LED “" + name + "”";
    board.writes.event(request);
    return "ok";
}

} // namespace

bool control_server::open(std::string &problem)
{
    GError *error = nullptr;
    char *directory = g_dir_make_tmp("ledsim-XXXXXX", &error);
    if (!directory) {
        problem = std::string("cannot create the control directory: ") + error->message;
        g_error_free(error);
        return false;
    }
    directory_ = directory;
    g_free(directory);
    address_ = directory_ + "/control";

    sockaddr_un address;
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || !socket_address(address_, address) ||
        bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        problem = "cannot create the control socket " + address_ + ": " + strerror(errno);
        return false;
    }
    return true;
}

control_server::~control_server()
{
    if (fd_ >= 0)
        close(fd_);
    if (!address_.empty())
        g_unlink(address_.c_str());
    if (!directory_.empty())
        g_rmdir(directory_.c_str());
}

void control_server::serve(served_board &board)
{
    char message[MAX_MESSAGE];
    sockaddr_un sender;
    socklen_t sender_length = sizeof sender;
    const ssize_t length = recvfrom(fd_, message, sizeof message, 0,
                                    reinterpret_cast<sockaddr *>(&sender), &sender_length);
    if (length < 0)
        return;
    const std::string reply = carry_out(board, std::string(message, static_cast<size_t>(length)));
    sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&sender),
           sender_length);
}

int control_request(const char *verb, const char *name)
{
    const char *path = getenv(CONTROL_VARIABLE);
    if (!path) {
        fprintf(stderr, "ledsim: %s is not set: run this inside \"ledsim run\"\n",
                CONTROL_VARIABLE);
        return 1;
    }
    sockaddr_un board_address;
    if (!socket_address(path, board_address)) {
        fprintf(stderr, "ledsim: %s is too long\n", CONTROL_VARIABLE);
        return 1;
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An unnamed socket cannot be answered: binding just the family gives
    // it an automatic name.
    sockaddr_un own_address = {};
    own_address.sun_family = AF_UNIX;
    const timeval timeout = {REPLY_TIMEOUT_SECONDS, 0};
    const std::string request = std::string(verb) + " " + name;
    char reply[MAX_MESSAGE];
    ssize_t length = -1;
    if (fd >= 0 &&
        bind(fd, reinterpret_cast<const sockaddr *>(&own_address), sizeof(sa_family_t)) == 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
        sendto(fd, request.data(), request.size(), 0,
               reinterpret_cast<const sockaddr *>(&board_address), sizeof board_address) >= 0)
        length = recv(fd, reply, sizeof reply, 0);
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (length < 0) {
        fprintf(stderr, "ledsim: no answer from the board at %s: %s\n", path, strerror(error));
        return 1;
    }
    const std::string answer(reply, static_cast<size_t>(length));
    if (answer == "ok")
        return 0;
    fprintf(stderr, "ledsim: %s\n", answer.c_str());
    return 1;
}
