// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/raw_terminal.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// What a fatal signal's handler needs, set before raw mode starts.
int restore_fd = -1;
termios restore_settings;
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction previous_actions[sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]];

// Plain attributes and a visible cursor, as the shell expects them.
constexpr char RESET_DRAWING[] = "\033[0m\033[?25h\r\n";

void restore_on_fatal_signal(int signal_number, siginfo_t *info, void *)
{
    tcsetattr(restore_fd, TCSANOW, &restore_settings);
    const ssize_t ignored = write(restore_fd, RESET_DRAWING, sizeof RESET_DRAWING - 1);
    (void)ignored;
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i) {
        if (FATAL_SIGNALS[i] == signal_number)
            sigaction(signal_number, &previous_actions[i], nullptr);
    }
    // A fault happens again on return, now to the handler before ours (a
    // sanitizer's, say); a signal sent (by kill or abort) is sent again.
    if (info->si_code <= 0)
        raise(signal_number);
}

} // namespace

raw_terminal::raw_terminal(int fd) : fd_(fd)
{
    if (tcgetattr(fd, &original_) != 0) {
        fd_ = -1;
        return;
    }
    restore_fd = fd;
    restore_settings = original_;
    struct sigaction action = {};
    action.sa_sigaction = restore_on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i) {
        // One that ledsim was started to ignore stays ignored.
        sigaction(FATAL_SIGNALS[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler != SIG_IGN)
            sigaction(FATAL_SIGNALS[i], &action, nullptr);
    }
    termios raw = original_;
    cfmakeraw(&raw);
    // ledsim's own messages still start their lines at the left.
    raw.c_oflag = original_.c_oflag;
    tcsetattr(fd, TCSANOW, &raw);
}

raw_terminal::~raw_terminal()
{
    if (fd_ < 0)
        return;
    tcsetattr(fd_, TCSADRAIN, &original_);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        sigaction(FATAL_SIGNALS[i], &previous_actions[i], nullptr);
    restore_fd = -1;
}
