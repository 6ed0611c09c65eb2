// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The board's end of the control channel, sent raw datagrams from inside a
// run (on_board.sh, on a virtual clock): a key that is only a prefix of
// the run's is refused; a request is carried out whole or not at all; a
// reply shows no byte a terminal would act on; the board's time ends
// instead of overflowing.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *const LED = "/sys/class/leds/numbers:red";
const char *const REFUSED = "this board answers its own run alone";

class control_channel : public testing::Test {
protected:
    void SetUp() override
    {
        const char *variable = getenv("LEDSIM_CONTROL");
        ASSERT_NE(variable, nullptr) << "run this inside ledsim run";
        const std::string text = variable;
        const size_t space = text.find(' ');
        ASSERT_NE(space, std::string::npos);
        key = text.substr(space + 1);
        const std::string name = text.substr(1, space - 1); // after the '@'
        address_.sun_family = AF_UNIX;
        memcpy(address_.sun_path + 1, name.data(), name.size());
        length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un own = {};
        own.sun_family = AF_UNIX;
        ASSERT_EQ(bind(fd_, reinterpret_cast<const sockaddr *>(&own), sizeof(sa_family_t)), 0);
        const timeval timeout = {10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    void TearDown() override
    {
        close(fd_);
    }

    // The board's reply to `message`, sent as one datagram of its bytes.
    std::string ask(const std::string &message)
    {
        if (sendto(fd_, message.data(), message.size(), 0,
                   reinterpret_cast<const sockaddr *>(&address_), length_) < 0)
            return std::string("send: ") + strerror(errno);
        char reply[512];
        ssize_t got;
        // "advancing" comes while an advance goes on.
        while ((got = recv(fd_, reply, sizeof reply, 0)) == 9 && memcmp(reply, "advancing", 9) == 0)
            ;
        return got < 0 ? std::string("recv: ") + strerror(errno)
                       : std::string(reply, static_cast<size_t>(got));
    }

    std::string key;

private:
    int fd_ = -1;
    sockaddr_un address_ = {};
    socklen_t length_ = 0;
};

bool plugged()
{
    struct stat file;
    return stat(LED, &file) == 0;
}

TEST_F(control_channel, a_key_that_is_a_prefix_of_the_runs_is_refused)
{
    ASSERT_EQ(key.size(), 32u);
    for (const size_t length : {size_t{0}, size_t{1}, size_t{16}, size_t{31}}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ask(key.substr(0, length) + " unplug numbers"), REFUSED);
        EXPECT_TRUE(plugged());
    }
    EXPECT_EQ(ask(key + "0 unplug numbers"), REFUSED);
    EXPECT_TRUE(plugged());
}

TEST_F(control_channel, a_request_is_carried_out_whole_or_refused_saying_why)
{
    struct request_case {
        std::string request;
        std::string reply;
    } cases[] = {
        {std::string("unplug numbers\0zzz", 18), "a request holds the control character \"\\x00\""},
        {"unplug numbers\n", "a request holds the control character \"\\n\""},
        {"unplug numbers ", "a request is words with one space between each, not \"unplug "
                            "numbers \""},
        {"unplug  numbers", "a request is words with one space between each, not \"unplug  "
                            "numbers\""},
        {"unplug numbers:red " + std::string(600, 'x'), "a request longer than 512 bytes"},
        {"unplug numbers extra", "unplug wants one LED"},
        {"advance 1e3", "advance wants MS milliseconds from 0 to 1000000000 in digits"},
        {"advance 0x10", "advance wants MS milliseconds from 0 to 1000000000 in digits"},
        {"advance 99999999999", "advance wants MS milliseconds from 0 to 1000000000 in digits"},
        {"unplug \xe2\x80\xae", "the board has no LED \"\\u202e\""},
        {"frobnicate", "unknown request \"frobnicate\""},
    };
    for (const request_case &c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(ask(key + " " + c.request), c.reply);
        EXPECT_TRUE(plugged());
    }
    // A reply holds no byte a terminal acts on, whatever the request.
    const std::string reply = ask(key + " unplug \x1b]0;T\aX");
    EXPECT_EQ(reply.find_first_of("\x1b\a"), std::string::npos) << reply;
}

TEST_F(control_channel, the_boards_time_ends_instead_of_overflowing)
{
    // A century of board time, in advances of the most a request takes.
    const long long end_ms = 100LL * 365 * 24 * 3600 * 1000, most = 1000000000;
    for (long long at = 0; at + most <= end_ms; at += most)
        ASSERT_EQ(ask(key + " advance " + std::to_string(most)), "ok") << at;
    const long long at = end_ms / most * most;
    EXPECT_EQ(ask(key + " advance " + std::to_string(most)),
              "the board's time ends at " + std::to_string(end_ms) + " ms, and it is at " +
                  std::to_string(at) + " ms: an advance cannot take it further");
    EXPECT_EQ(ask(key + " advance " + std::to_string(end_ms - at)), "ok");
}

} // namespace
