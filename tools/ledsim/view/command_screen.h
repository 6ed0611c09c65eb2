// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/terminal_colour.h"

#include <functional>
#include <glib.h>
#include <string>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

// The command's own terminal while the view owns the real one: a
// pseudo-terminal whose far side the command gets, and an emulator
// (libvterm) that keeps the screen the command draws there. Its bytes never
// reach the real terminal: the view draws the emulated screen, so an escape
// sequence split across writes, a saved cursor or an alternate screen stay
// the command's own.
class command_screen {
public:
    command_screen() = default;
    ~command_screen();
    command_screen(const command_screen &) = delete;
    command_screen &operator=(const command_screen &) = delete;

    // A terminal of `rows` x `columns` with the user's `settings` (but for
    // Ctrl-Z: nothing outside could resume a stopped command). `changed` is
    // called from the main loop whenever the command drew something.
    bool open(int rows, int columns, const termios &settings, std::function<void()> changed,
              std::string &problem);
    // The far side, for the command's standard descriptors.
    int terminal() const
    {
        return command_side_;
    }
    // Keys from the real terminal, as typed.
    void send_keys(const char *bytes, size_t size);
    // The real terminal changed its size: so does the command's, which is
    // told by SIGWINCH.
    void resize(int rows, int columns);
    // The rows that changed since the last call (every row with `all`), for
    // a screen whose first row is the real terminal's `top`, then the cursor
    // where the command has it.
    std::string draw(int top, colour_depth depth, bool all);
    // Once the command has ended: takes what it wrote last.
    void take_last_output();

private:
    // libvterm's and GLib's callbacks, in the source file.
    friend struct emulator_events;
    bool take_output();
    void send(const char *bytes, size_t size);
    void send_waiting();
    std::string draw_row(int row, colour_depth depth) const;

    int view_side_ = -1;
    int command_side_ = -1;
    guint output_watch_ = 0;
    guint input_watch_ = 0;
    // Keys the command's terminal had no room for yet, in order.
    std::string waiting_input_;
    VTerm *emulator_ = nullptr;
    VTermScreen *screen_ = nullptr;
    int rows_ = 0, columns_ = 0;
    std::vector<bool> changed_rows_;
    bool cursor_visible_ = true;
    int bells_ = 0;
    std::function<void()> changed_;
};
