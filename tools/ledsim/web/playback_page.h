// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <vector>

// "ledsim plot RECORDING [RECORDING] -o FILE.html": one page that holds the
// recordings, the panel and its player, and loads nothing. With two (the
// EXPECTED and ACTUAL of a diff) their panels play side by side, with the
// differences ledsim diff reports listed and marked on the time line.
// The panel is that of `board_path`, or, when null, of the board the
// recording names if it lies beside it; else the lamps in a grid.
// Returns 0, or says what is wrong and returns 1 (2 for recordings of
// different boards).
int write_playback_page(const std::vector<const char *> &recording_paths, const char *board_path,
                        const char *page_path);
