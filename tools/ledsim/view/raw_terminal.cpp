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

void restore_on_fatal_signal(int signal_number)
{
    tcsetattr(restore_fd, TCSANOW, &restore_settings);
    const ssize_t ignored = write(restore_fd, RESET_DRAWING, sizeof RESET_DRAWING - 1);
    (void)ignored;
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i) {
        if (FATAL_SIGNALS[i] == signal_number)
            sigaction(signal_number, &previous_actions[i], nullptr);
    }
    // A fault happens again on return, now to the handler before ours (a
    // sanitizer's, say); a sent signal has to be sent again.
    if (signal_number == SIGABRT || signal_number == SIGQUIT)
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
    action.sa_handler = restore_on_fatal_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        sigaction(FATAL_SIGNALS[i], &action, &previous_actions[i]);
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
