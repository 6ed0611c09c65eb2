// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <termios.h>

// The view's terminal in raw mode for as long as this lives, so that every
// key (Ctrl-C and Ctrl-Z too) goes to the command's own terminal as typed.
// The user's settings come back when it is destroyed and also when ledsim
// dies of a fatal signal, which then goes on as it would have.
class raw_terminal {
public:
    // `fd` is a terminal; its settings as they were are kept.
    explicit raw_terminal(int fd);
    ~raw_terminal();
    raw_terminal(const raw_terminal &) = delete;
    raw_terminal &operator=(const raw_terminal &) = delete;

    // The settings the user had.
    const termios &original() const
    {
        return original_;
    }

private:
    int fd_;
    termios original_ = {};
};
