// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"
#include "common/terminal_colour.h"
#include "model/led_changes.h"
#include "model/led_class.h"

#include <deque>
#include <glib.h>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class command_screen;
class raw_terminal;

// The board drawn on standard output while a command runs: every lamp in
// the colour it shows now, its channels' values and triggers.
// On a terminal the view owns the whole terminal: the board in the top rows
// and below it the screen of the command, which runs on a terminal of its
// own (`command_terminal`); keys typed go to the command (NO_COLOR drops
// only the colour). Without one it prints a line for each lamp at the start
// and again whenever that lamp changes, and the command keeps ledsim's
// descriptors.
// It follows the board's changes as they happen: a plain view prints each
// one, a terminal shows each for a frame at least, however short.
class live_view {
public:
    // `lock` guards `board`, which others change meanwhile.
    live_view(board &board, std::mutex &lock, const std::string &title);
    ~live_view();

    // Takes the terminal (in raw mode) and draws every lamp, then a frame
    // whenever GLib's default main context runs and the board changed.
    void start();
    // The terminal the command is to run on, once started: -1 when the
    // command keeps ledsim's own.
    int command_terminal() const;
    // Draws the last changes and gives the whole terminal back as it was.
    void stop();

private:
    struct layout {
        int rows = 24, columns = 80;
        int per_row = 1, lamp_rows = 0, shown = 0;
    };

    // A lamp's text as drawn, with its colour or as "#rrggbb".
    std::string cell(size_t lamp_index, bool coloured) const;
    std::vector<std::string> cells(bool coloured) const;
    // Takes the changes since the last frame into `shown_`: all of them
    // for a plain view, which prints a line for each that changed a lamp;
    // on a terminal, up to the second change of one LED, which waits for
    // the next frame (while fewer wait than the board has LEDs).
    std::string take_changes();
    void lay_out();
    int board_rows() const;
    colour_depth command_depth() const;
    int command_rows() const;
    bool take_terminal();
    std::string draw_all();
    void draw_command_soon();
    void emit(const std::string &bytes) const;
    // Redraws what changed since the last call.
    void refresh();
    // The terminal changed its size: lays the board out anew.
    void resize();
    static gboolean on_frame(gpointer data);
    static gboolean on_window_change(gpointer data);
    static gboolean on_keys(int fd, GIOCondition condition, gpointer data);
    static gboolean on_command_frame(gpointer data);

    std::mutex &lock_;
    std::string title_;
    std::vector<lamp> lamps_;
    std::vector<size_t> lamp_of_led_;
    std::vector<unsigned long> maxima_;
    std::vector<led_shown> shown_; // each kernel LED as the view has taken it
    // The board's changes not yet taken, in order (under the board's lock).
    std::deque<std::pair<size_t, led_shown>> pending_;
    size_t name_width_ = 0;
    size_t channel_width_[CHANNEL_MAX] = {};
    size_t values_width_ = 0;
    int cell_width_ = 0;
    bool terminal_ = false;
    colour_depth depth_ = colour_depth::palette_256;
    bool started_ = false;
    layout layout_;
    std::vector<std::string> drawn_;
    std::unique_ptr<raw_terminal> raw_;
    std::unique_ptr<command_screen> command_;
    guint frame_watch_ = 0;
    guint window_watch_ = 0;
    guint keys_watch_ = 0;
    guint command_frame_ = 0;
    bool command_changed_ = false;
};
