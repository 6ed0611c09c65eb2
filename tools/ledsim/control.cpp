// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "control.h"

#include "led_triggers.h"
#include "timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries text requests from a client to the running board and the answers back, over a Unix
// datagram socket. open() makes a temporary directory with the socket in it, and the destructor
// removes both. serve() takes one datagram, lets carry_out() change the board under its lock, and
// sends the answer to the sender. control_request() is the client: it finds the socket through an
// environment variable, takes "ok" for success and prints any other answer as the problem.
constexpr size_t MAX_MESSAGE = 512;
constexpr time_t REPLY_TIMEOUT_SECONDS = 10;

// Eleven days a request at most, so that the board's time in microseconds
// stays far from overflowing however many requests come.
constexpr unsigned long MAX_REQUEST_MS = 1000000000;

// strtoul by itself skips blanks and turns "-1" into a huge number, so the first character must be
// a digit. The end pointer refuses "5s", and errno, cleared beforehand, tells an overflow. `ms` is
// written even when the result is false.
bool parse_milliseconds(const std::string &text, unsigned long &ms)
{
    char *end = nullptr;
    errno = 0;
    ms = strtoul(text.c_str(), &end, 10);
    return !text.empty() && g_ascii_isdigit(text[0]) && *end == '\0' && errno == 0 &&
           ms <= MAX_REQUEST_MS;
}

bool socket_address(const std::string &path, sockaddr_un &address)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with the 108 bytes Linux gives sun_path, 107 characters
    // are the longest path.
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A logical LED name ("power") stands for all its channels ("power:red",
// "power:green", ...); a kernel LED name for itself.
bool matches(const sim_led &led, const std::string &name)
{
    // "power" matches "power:red" but not "powerful:red", since a colon must follow the prefix.
    // The prefix test comes first because it keeps the index within the name.
    return led.name == name ||
           (name.find(':') == std::string::npos &&
            g_str_has_prefix(led.name.c_str(), name.c_str()) && led.name[name.size()] == ':');
}

std::string plug_or_unplug(served_board &board, const std::string &verb, const std::string &name)
{
    bool found = false;
    for (sim_led &led : board.state.leds) {
        if (!matches(led, name))
            continue;
        // An LED already in the wanted state still counts as found, so plugging it again answers
        // "ok" and is recorded.
        found = true;
        if (verb == "unplug" && led.plugged)
            unplug_led(led);
        else if (verb == "plug" && !led.plugged)
            plug_led(led);
    }
    if (!found)
        return "the board has no LED “" + name + "”";
    board.writes.event(board.state.now, verb + " " + name);
    // A second pass, so that the event precedes what the LEDs show and every channel has changed
    // before the first is noted.
    for (const sim_led &led : board.state.leds) {
        if (matches(led, name))
            note_shown(board, led, change_cause::board);
    }
    return "ok";
}

std::string activity(served_board &board, const std::string &name, unsigned long ms)
{
    if (!signal_activity(board.state, name, ms))
        return "the board has no device trigger “" + name + "”";
    board.writes.event(board.state.now, "activity " + name + " " + std::to_string(ms));
    return "ok";
}

std::string advance(served_board &board, unsigned long ms)
{
    if (!board.clock.is_virtual())
        return "the board runs on the machine's clock: start it with --virtual-clock";
    // Converted before multiplying: the longest request, 1000000000 ms, is 10^12 microseconds,
    // more than 32 bits hold.
    board.clock.advance(static_cast<usec>(ms) * 1000);
    return "ok";
}

// "plug NAME", "unplug NAME", "activity NAME MS" or "advance MS".
std::string carry_out(served_board &board, const std::string &request)
{
    // Two blanks in a row give an empty word, so "plug  power" counts three words and ends as an
    // unknown request.
    char **words = g_strsplit(request.c_str(), " ", -1);
    const std::vector<std::string> word(words, words + g_strv_length(words));
    g_strfreev(words);
    if (word.empty())
        return "empty request";
    unsigned long ms = 0;
    const bool has_ms = word.size() > 1 && parse_milliseconds(word.back(), ms);
    // The verbs take no lock themselves; this one covers them and both calls of catch_up().
    const std::lock_guard<std::mutex> hold(board.lock);
    catch_up(board);
    std::string answer = "unknown request “" + request + "”";
    if ((word[0] == "plug" || word[0] == "unplug") && word.size() == 2)
        answer = plug_or_unplug(board, word[0], word[1]);
    else if (word[0] == "activity" && word.size() == 3 && has_ms)
        answer = activity(board, word[1], ms);
    else if (word[0] == "advance" && word.size() == 2 && has_ms)
        answer = advance(board, ms);
    // Once more, because "advance" has only moved the clock.
    catch_up(board);
    board.timers_changed.notify_all();
    return answer;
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
    // Each member is set as soon as it has something to clean up, so the destructor also serves
    // after an open() that failed halfway.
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

// Closing a bound socket leaves its file behind, and g_rmdir() removes only an empty directory, so
// the file has to go first.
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
    // The socket does not block: with no request waiting this fails at once and serve() returns.
    const ssize_t length = recvfrom(fd_, message, sizeof message, 0,
                                    reinterpret_cast<sockaddr *>(&sender), &sender_length);
    if (length < 0)
        return;
    const std::string reply = carry_out(board, std::string(message, static_cast<size_t>(length)));
    // The result is ignored: a client that has gone or does not read loses its answer rather than
    // holding up the board.
    sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&sender),
           sender_length);
}

int control_request(const std::string &request)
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
    // Set before the request is sent, so that a board that never answers ends recv() with an error
    // instead of hanging the client.
    const timeval timeout = {REPLY_TIMEOUT_SECONDS, 0};
    char reply[MAX_MESSAGE];
    ssize_t length = -1;
    if (fd >= 0 &&
        bind(fd, reinterpret_cast<const sockaddr *>(&own_address), sizeof(sa_family_t)) == 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
        sendto(fd, request.data(), request.size(), 0,
               reinterpret_cast<const sockaddr *>(&board_address), sizeof board_address) >= 0)
        length = recv(fd, reply, sizeof reply, 0);
    // Kept before close(), which may overwrite it.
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
