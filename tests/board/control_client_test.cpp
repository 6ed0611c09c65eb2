// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The command's end of the control channel ("ledsim unplug" and the like)
// takes its answer from its board alone: a stranger's "ok", sent while the
// board has not yet answered, is not taken. The board here is the test's
// own socket, so that it answers when the test says.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t STRANGER_UID = 65534; // as root; else the stranger is this user

struct datagram_socket {
    datagram_socket()
    {
        fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un own = {};
        own.sun_family = AF_UNIX;
        // Binding the family alone gives an automatic abstract name.
        if (bind(fd, reinterpret_cast<const sockaddr *>(&own), sizeof(sa_family_t)) != 0)
            ADD_FAILURE() << "bind: " << strerror(errno);
    }
    ~datagram_socket()
    {
        close(fd);
    }
    // "@NAME", as LEDSIM_CONTROL names an abstract socket.
    std::string name() const
    {
        sockaddr_un own = {};
        socklen_t length = sizeof own;
        getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length);
        return "@" + std::string(own.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
    }
    int fd;
};

// Sends "ok" to `to` from another process (as another user when root).
bool stranger_says_ok(const sockaddr_un &to, socklen_t length)
{
    const pid_t stranger = fork();
    if (stranger == 0) {
        if (geteuid() == 0 && setresuid(STRANGER_UID, STRANGER_UID, STRANGER_UID) != 0)
            _exit(2);
        const datagram_socket own;
        _exit(sendto(own.fd, "ok", 2, 0, reinterpret_cast<const sockaddr *>(&to), length) == 2 ? 0
                                                                                               : 1);
    }
    int status = 0;
    waitpid(stranger, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(control_client, takes_its_answer_from_its_board_alone)
{
    const datagram_socket board;
    const std::string variable = board.name() + " 0123456789abcdef0123456789abcdef";
    const char *argv[] = {LEDSIM_PATH, "unplug", "power", nullptr};
    char **environment =
        g_environ_setenv(g_get_environ(), "LEDSIM_CONTROL", variable.c_str(), TRUE);
    GPid client = 0;
    int client_error = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char **>(argv), environment,
                                         G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &client,
                                         nullptr, nullptr, &client_error, nullptr));
    g_strfreev(environment);

    char request[512];
    sockaddr_un from = {};
    socklen_t from_length = sizeof from;
    const ssize_t length = recvfrom(board.fd, request, sizeof request, 0,
                                    reinterpret_cast<sockaddr *>(&from), &from_length);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(request, static_cast<size_t>(length)),
              "0123456789abcdef0123456789abcdef unplug power");

    EXPECT_FALSE(stranger_says_ok(from, from_length)) << "the kernel let a stranger's answer in";
    const std::string answer = "the board's own answer";
    ASSERT_EQ(sendto(board.fd, answer.data(), answer.size(), 0,
                     reinterpret_cast<const sockaddr *>(&from), from_length),
              static_cast<ssize_t>(answer.size()));

    int status = 0;
    waitpid(client, &status, 0);
    char error[512] = {};
    const ssize_t error_length = read(client_error, error, sizeof error - 1);
    close(client_error);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_GT(error_length, 0);
    EXPECT_STREQ(error, "ledsim: the board's own answer\n");
}

} // namespace
