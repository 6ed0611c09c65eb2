// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/control.h"

#include "common/text_escape.h"
#include "model/led_triggers.h"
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

constexpr size_t MAX_MESSAGE = 512;
constexpr time_t REPLY_TIMEOUT_SECONDS = 10;
// The answer to an advance while it goes on, sent again every second, so
// that its client waits for the end however long it takes, but not for a
// board that has gone.
constexpr const char *ADVANCING = "advancing";
constexpr auto ADVANCING_EVERY = std::chrono::seconds(1);

bool parse_milliseconds(const std::string &text, unsigned long &ms)
{
    char *end = nullptr;
    errno = 0;
    ms = strtoul(text.c_str(), &end, 10);
    return !text.empty() && g_ascii_isdigit(text[0]) && *end == '\0' && errno == 0 &&
           ms <= MAX_REQUEST_MS;
}

constexpr size_t KEY_BYTES = 16;

// The same outcome whatever the first differing byte: the key's bytes do
// not show in the time of a refusal.
bool same_key(const std::string &given, const std::string &key)
{
    if (given.size() != key.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < key.size(); ++i)
        differ = static_cast<unsigned char>(differ | (given[i] ^ key[i]));
    return differ == 0;
}

// "@NAME" is NAME in the abstract namespace, as ss(8) writes it; the
// length returned counts only the name's bytes there.
bool socket_address(const std::string &name, sockaddr_un &address, socklen_t &length)
{
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.c_str(), name.size() + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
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
    return led.name == name ||
           (name.find(':') == std::string::npos &&
            g_str_has_prefix(led.name.c_str(), name.c_str()) && led.name[name.size()] == ':');
}

std::string plug_or_unplug(served_board &board, const std::string &verb, const std::string &name)
{
    const auto named = [&name](const sim_led &led) { return matches(led, name); };
    std::vector<sim_led> &leds = board.state.leds;
    if (std::none_of(leds.begin(), leds.end(), named))
        return "the board has no LED " + quoted(name);
    // The request first, then what it made the LEDs show.
    board.writes.event(board.state.now, verb + " " + name);
    for (sim_led &led : leds) {
        if (!named(led))
            continue;
        if (verb == "unplug" && led.plugged)
            unplug_led(board.state, led);
        else if (verb == "plug" && !led.plugged)
            plug_led(board.state, led);
    }
    return "ok";
}

std::string activity(served_board &board, const std::string &name, unsigned long ms)
{
    if (!signal_activity(board.state, name, ms))
        return "the board has no device trigger " + quoted(name);
    board.writes.event(board.state.now, "activity " + name + " " + std::to_string(ms));
    return "ok";
}

std::string advance(served_board &board, unsigned long ms)
{
    if (!board.clock.is_virtual())
        return "the board runs on the machine's clock: start it with --virtual-clock";
    if (board.advancing_to)
        return "the board is still carrying out an earlier advance";
    const usec to = board.clock.now() + static_cast<usec>(ms) * 1000;
    if (to > BOARD_TIME_END)
        return "the board's time ends at " + std::to_string(BOARD_TIME_END / 1000) +
               " ms, and it is at " + std::to_string(board.clock.now() / 1000) +
               " ms: an advance cannot take it further";
    // Carried out a stretch at a time, between the board's other requests.
    board.advancing_to = to;
    return ADVANCING;
}

// Why `request` is no list of words, one space between each, or empty
// when it is one: a byte a terminal would act on, a NUL that C strings
// would end the request at, or a word left empty, are refused whole.
std::string malformed(const std::string &request)
{
    const auto control = std::find_if(request.begin(), request.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (control != request.end())
        return "a request holds the control character " + quoted(std::string(1, *control));
    if (request.empty() || request.front() == ' ' || request.back() == ' ' ||
        request.find("  ") != std::string::npos)
        return "a request is words with one space between each, not " + quoted(request);
    return "";
}

// What is wrong with a request of a known verb, by the verb's rule.
std::string wrong_words(const std::string &verb)
{
    const std::string ms_rule =
        "MS milliseconds from 0 to " + std::to_string(MAX_REQUEST_MS) + " in digits";
    if (verb == "plug" || verb == "unplug")
        return verb + " wants one LED";
    if (verb == "activity")
        return "activity wants a device trigger and " + ms_rule;
    return "advance wants " + ms_rule;
}

// "plug NAME", "unplug NAME", "activity NAME MS" or "advance MS".
std::string carry_out(served_board &board, const std::string &request)
{
    if (const std::string why = malformed(request); !why.empty())
        return why;
    char **words = g_strsplit(request.c_str(), " ", -1);
    const std::vector<std::string> word(words, words + g_strv_length(words));
    g_strfreev(words);
    unsigned long ms = 0;
    const bool has_ms = word.size() > 1 && parse_milliseconds(word.back(), ms);
    const bool known =
        word[0] == "plug" || word[0] == "unplug" || word[0] == "activity" || word[0] == "advance";
    const std::lock_guard<std::mutex> hold(board.lock);
    catch_up(board);
    std::string answer = known ? wrong_words(word[0]) : "unknown request " + quoted(request);
    if ((word[0] == "plug" || word[0] == "unplug") && word.size() == 2)
        answer = plug_or_unplug(board, word[0], word[1]);
    else if (word[0] == "activity" && word.size() == 3 && has_ms)
        answer = activity(board, word[1], ms);
    else if (word[0] == "advance" && word.size() == 2 && has_ms)
        answer = advance(board, ms);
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
    char message[MAX_MESSAGE];
    sockaddr_un sender;
    socklen_t sender_length = sizeof sender;
    // MSG_TRUNC: the datagram's whole length, however much of it fits.
    const ssize_t length = recvfrom(fd_, message, sizeof message, MSG_TRUNC,
                                    reinterpret_cast<sockaddr *>(&sender), &sender_length);
    if (length < 0)
        return;
    // Anyone on the machine can reach an abstract socket and list its name
    // (/proc/net/unix); the key is known only where the environment of the
    // run's command is.
    const std::string text(message, std::min(static_cast<size_t>(length), sizeof message));
    const size_t space = text.find(' ');
    std::string reply = "this board answers its own run alone";
    if (space != std::string::npos && same_key(text.substr(0, space), key_))
        reply = static_cast<size_t>(length) > sizeof message
                    ? "a request longer than " + std::to_string(sizeof message) + " bytes"
                    : carry_out(board, text.substr(space + 1));
    sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&sender),
           sender_length);
    if (reply == ADVANCING) {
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
    if (!done && board.request_waiting)
        let_requests_in(board);
    const auto now = std::chrono::steady_clock::now();
    if (!done && now < advancing_told_ + ADVANCING_EVERY)
        return true;
    advancing_told_ = now;
    const std::string reply = done ? "ok" : ADVANCING;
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
    if (space == std::string::npos || path.empty() ||
        !socket_address(path, board_address, board_length)) {
        fprintf(stderr, "ledsim: %s is not the address and key of a board\n", CONTROL_VARIABLE);
        return 1;
    }
    const std::string message = board.substr(space + 1) + " " + request;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An unnamed socket cannot be answered: binding just the family gives
    // it an automatic name.
    sockaddr_un own_address = {};
    own_address.sun_family = AF_UNIX;
    const timeval timeout = {REPLY_TIMEOUT_SECONDS, 0};
    char reply[MAX_MESSAGE];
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
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (length < 0) {
        fprintf(stderr, "ledsim: no answer from the board at %s: %s\n", path.c_str(),
                strerror(error));
        return 1;
    }
    const std::string answer(reply, static_cast<size_t>(length));
    if (answer == "ok")
        return 0;
    fprintf(stderr, "ledsim: %s\n", answer.c_str());
    return 1;
}
