// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/control.h"

#include "common/text_escape.h"
#include "model/led_triggers.h"
#include "server/control_message.h"
#include "server/trigger_timers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Carries the requests a command sends to its running board, holding both the board's datagram
// socket and the client that talks to it. On the board's side, open makes the key and the socket,
// and variable joins them into the text the client later splits. serve then reads one datagram,
// has it checked against the key, carries it out under the board's lock and replies to the sender.
// An accepted advance is only started there: carry_on_advance has to be called until it returns
// false, and it sends the final answer to the client that serve remembered.
constexpr time_t REPLY_TIMEOUT_SECONDS = 10;
// The answer to an advance while it goes on, sent again every second, so
// that its client waits for the end however long it takes, but not for a
// board that has gone.
constexpr const char *ADVANCING = "advancing";
// Kept well below REPLY_TIMEOUT_SECONDS, because the client's wait starts afresh with each
// datagram it receives.
constexpr auto ADVANCING_EVERY = std::chrono::seconds(1);

constexpr size_t KEY_BYTES = 16;

// "@NAME" is NAME in the abstract namespace, as ss(8) writes it; the
// length returned counts only the name's bytes there.
bool socket_address(const std::string &name, sockaddr_un &address, socklen_t &length)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL has to fit too, so a name exactly as long as sun_path is refused.
    if (name.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.c_str(), name.size() + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
    // An abstract name starts with a NUL and has no terminator, so the byte counted for one is
    // taken off again. "@ab" gives the family's 2 bytes, a NUL and "ab": a length of 5, where a
    // trailing NUL would have made it another name.
    if (name[0] == '@') {
        address.sun_path[0] = '\0';
        --length;
    }
    return true;
}

// A logical LED name ("power") stands for all its channels ("power:red",
// "power:green", ...); a kernel LED name for itself.
bool matches(const sim_led &led, const std::string &name)
{
    // The colon must come right after the given name: "power" matches "power:red", but "pow" does
    // not, as the character after it is "e". The prefix test comes first, so the index is never
    // past the end of the LED's name.
    return led.name == name ||
           (name.find(':') == std::string::npos &&
            g_str_has_prefix(led.name.c_str(), name.c_str()) && led.name[name.size()] == ':');
}

std::string plug_or_unplug(served_board &board, const board_request &request)
{
    const auto named = [&request](const sim_led &led) { return matches(led, request.name); };
    std::vector<sim_led> &leds = board.state.leds;
    // An unknown name is turned down before anything is recorded, so the trace holds no event for
    // it.
    if (std::none_of(leds.begin(), leds.end(), named))
        return "the board has no LED " + quoted(request.name);
    // The request first, then what it made the LEDs show.
    board.writes.event(board.state.now, request_text(request));
    for (sim_led &led : leds) {
        if (!named(led))
            continue;
        // An LED already in the wanted state is left alone, so repeating a request still answers
        // "ok", and a logical name changes just those of its channels that differ.
        if (request.verb == request_verb::unplug && led.plugged)
            unplug_led(board.state, led);
        else if (request.verb == request_verb::plug && !led.plugged)
            plug_led(board.state, led);
    }
    return "ok";
}

std::string activity(served_board &board, const board_request &request)
{
    // The call itself tells whether the trigger exists, so the event can be written only after it
    // succeeds.
    if (!signal_activity(board.state, request.name, request.ms))
        return "the board has no device trigger " + quoted(request.name);
    board.writes.event(board.state.now, request_text(request));
    return "ok";
}

std::string advance(served_board &board, unsigned long ms)
{
    if (!board.clock.is_virtual())
        return "the board runs on the machine's clock: start it with --virtual-clock";
    if (board.advancing_to)
        return "the board is still carrying out an earlier advance";
    // Milliseconds become microseconds, widened before the multiplication: from 2000000, an
    // advance of 500 ends at 2500000. An end exactly at BOARD_TIME_END is still accepted.
    const usec to = board.clock.now() + static_cast<usec>(ms) * 1000;
    if (to > BOARD_TIME_END)
        return "the board's time ends at " + std::to_string(BOARD_TIME_END / 1000) +
               " ms, and it is at " + std::to_string(board.clock.now() / 1000) +
               " ms: an advance cannot take it further";
    // Carried out a stretch at a time, between the board's other requests.
    board.advancing_to = to;
    return ADVANCING;
}

// Carries out a request, and says how it went.
std::string carry_out(served_board &board, const board_request &request)
{
    // Held until the answer is made, so the change and the catching up on both sides of it are one
    // step to other holders of the lock. The reply is sent after it is released.
    const std::lock_guard<std::mutex> hold(board.lock);
    catch_up(board);
    std::string answer;
    switch (request.verb) {
    case request_verb::plug:
    case request_verb::unplug:
        answer = plug_or_unplug(board, request);
        break;
    case request_verb::activity:
        answer = activity(board, request);
        break;
    case request_verb::advance:
        answer = advance(board, request.ms);
        break;
    }
    catch_up(board);
    timers_may_have_moved(board);
    return answer;
}

} // namespace

bool control_server::open(std::string &problem)
{
    unsigned char random[KEY_BYTES];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        problem = std::string("cannot make the control key: ") + strerror(errno);
        return false;
    }
    key_.clear();
    // Each byte becomes two digits, zero-padded, so 0x0a gives "0a" and the key is 32 characters
    // long with no space in it. The client relies on that when it splits the variable at its first
    // space.
    for (const unsigned char byte : random) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", byte);
        key_ += hex;
    }
    char name[64];
    snprintf(name, sizeof name, "@ledsim-%d-%08x", static_cast<int>(getpid()), g_random_int());
    address_ = name;
    sockaddr_un address;
    socklen_t length = 0;
    // Non-blocking, so that serve returns at once when no datagram is waiting.
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || !socket_address(address_, address, length) ||
        bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        problem = "cannot create the control socket " + address_ + ": " + strerror(errno);
        return false;
    }
    return true;
}

std::string control_server::variable() const
{
    return address_ + " " + key_;
}

control_server::~control_server()
{
    if (fd_ >= 0)
        close(fd_);
}

void control_server::serve(served_board &board)
{
    char message[MAX_CONTROL_MESSAGE];
    sockaddr_un sender;
    socklen_t sender_length = sizeof sender;
    // MSG_TRUNC: the datagram's whole length, however much of it fits.
    const ssize_t length = recvfrom(fd_, message, sizeof message, MSG_TRUNC,
                                    reinterpret_cast<sockaddr *>(&sender), &sender_length);
    // Covers an empty queue as well as a real error; with no datagram there is nobody to answer.
    if (length < 0)
        return;
    // A datagram of 600 bytes reports 600 while only 512 were stored, so the text is cut to the
    // buffer and the true length is passed on for the size check.
    const control_reading read = read_control_message(
        std::string(message, std::min(static_cast<size_t>(length), sizeof message)),
        static_cast<size_t>(length), key_);
    const std::string reply = read.request ? carry_out(board, *read.request) : read.refusal;
    sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&sender),
           sender_length);
    // Only an accepted advance gives this reply. A second one sent meanwhile is refused with
    // another text, so it cannot displace the client that is waiting.
    if (reply == ADVANCING) {
        // Kept as raw bytes with their length, since an abstract address contains NULs and its
        // length is part of the name.
        advance_client_ = std::string(reinterpret_cast<const char *>(&sender), sender_length);
        advancing_told_ = std::chrono::steady_clock::now();
    }
}

bool control_server::carry_on_advance(served_board &board)
{
    bool done;
    {
        const std::lock_guard<std::mutex> hold(board.lock);
        done = advance_some(board);
    }
    // Done outside the block above, once the lock has been released.
    if (!done && board.request_waiting)
        let_requests_in(board);
    const auto now = std::chrono::steady_clock::now();
    // An unfinished advance is reported at most once a second, but its end at once: told at 5.0 s,
    // a stretch ending at 5.4 s sends nothing unless it was the last.
    if (!done && now < advancing_told_ + ADVANCING_EVERY)
        return true;
    advancing_told_ = now;
    const std::string reply = done ? "ok" : ADVANCING;
    // The result is ignored and the send never waits, so a client that has gone or stopped reading
    // does not hold up the advance.
    sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT,
           reinterpret_cast<const sockaddr *>(advance_client_.data()),
           static_cast<socklen_t>(advance_client_.size()));
    return !done;
}

int control_request(const std::string &request)
{
    const char *variable = getenv(CONTROL_VARIABLE);
    if (!variable) {
        fprintf(stderr, "ledsim: %s is not set: run this inside \"ledsim run\"\n",
                CONTROL_VARIABLE);
        return 1;
    }
    const std::string board(variable);
    const size_t space = board.find(' ');
    const std::string path = board.substr(0, space);
    sockaddr_un board_address;
    socklen_t board_length = 0;
    // Checked before the key is cut out below, which needs the space to have been found.
    if (space == std::string::npos || path.empty() ||
        !socket_address(path, board_address, board_length)) {
        fprintf(stderr, "ledsim: %s is not the address and key of a board\n", CONTROL_VARIABLE);
        return 1;
    }
    // From "@NAME KEY" and "plug power" this makes "KEY plug power", the order in which the board
    // reads it.
    const std::string message = board.substr(space + 1) + " " + request;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An unnamed socket cannot be answered: binding just the family gives
    // it an automatic name.
    sockaddr_un own_address = {};
    own_address.sun_family = AF_UNIX;
    // Limits each wait for a datagram, not the whole request, so a long advance may take far more
    // than ten seconds.
    const timeval timeout = {REPLY_TIMEOUT_SECONDS, 0};
    char reply[MAX_CONTROL_MESSAGE];
    // Stays negative if any step of the setup fails, so those failures and a timeout are reported
    // in the same place.
    ssize_t length = -1;
    // Connected, the socket takes datagrams from the board alone: the
    // kernel refuses whoever else sends to it.
    if (fd >= 0 &&
        bind(fd, reinterpret_cast<const sockaddr *>(&own_address), sizeof(sa_family_t)) == 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 &&
        connect(fd, reinterpret_cast<const sockaddr *>(&board_address), board_length) == 0 &&
        send(fd, message.data(), message.size(), 0) >= 0)
        do
            length = recv(fd, reply, sizeof reply, 0);
        while (length >= 0 && std::string(reply, static_cast<size_t>(length)) == ADVANCING);
    // Saved before close, which may change errno.
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (length < 0) {
        fprintf(stderr, "ledsim: no answer from the board at %s: %s\n", path.c_str(),
                strerror(error));
        return 1;
    }
    const std::string answer(reply, static_cast<size_t>(length));
    // Any other text is the board's reason for refusing, and is printed as it came.
    if (answer == "ok")
        return 0;
    fprintf(stderr, "ledsim: %s\n", answer.c_str());
    return 1;
}
