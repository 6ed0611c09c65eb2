// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"

#include <string>
#include <vector>

struct served_board;

// The board drawn on standard output while a command runs: every lamp in
// the colour it shows now (24-bit), its channels' values and triggers.
// On a terminal it keeps the top rows and lets the command's output scroll
// below them; without one, or with NO_COLOR set, it prints a line for each
// lamp at the start and again whenever that lamp changes.
class live_view {
public:
    live_view(served_board &board, const std::string &title);

    // Takes the terminal's top rows and draws every lamp.
    void start();
    // Redraws what changed since the last call.
    void refresh();
    // The terminal changed its size: lays the board out anew.
    void resize();
    // Draws the last changes and gives the whole terminal back.
    void stop();

private:
    struct layout {
        int rows = 24, columns = 80;
        int per_row = 1, lamp_rows = 0, shown = 0;
    };

    // Each lamp's text as drawn, with its colour or as "#rrggbb".
    std::vector<std::string> cells(bool coloured) const;
    void lay_out();
    std::string draw_all();
    void emit(const std::string &bytes) const;

    served_board &board_;
    std::string title_;
    std::vector<lamp> lamps_;
    size_t name_width_ = 0;
    size_t channel_width_[CHANNEL_MAX] = {};
    size_t values_width_ = 0;
    int cell_width_ = 0;
    bool terminal_ = false;
    bool started_ = false;
    layout layout_;
    std::vector<std::string> drawn_;
};
