// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"

#include <string>

// How many colours a terminal is sent: none (NO_COLOR, or a terminal that
// shows none); the 16 of the ANSI palette (the Linux console, a
// "-16color" or "-8color" terminal); the 256 of xterm's, which every colour
// terminal in use understands; or 24-bit where the terminal says it shows
// them (COLORTERM).
enum class colour_depth { none, ansi_16, palette_256, true_colour };

// From NO_COLOR (no-color.org: set and not empty), COLORTERM and TERM.
colour_depth terminal_colour_depth();

// The palette entry a colour is shown as: of the colour cube or grey ramp
// (16 to 255), or of the ANSI 16. The hue is kept first, then its
// saturation and brightness, so that a lamp dimmed far down stays red,
// green or blue instead of becoming a grey almost black; a grey stays grey.
int nearest_palette_colour(const rgb &c);
int nearest_ansi_colour(const rgb &c);

// The parameters of an SGR sequence ("38;2;R;G;B", "38;5;N", "31") that
// sets the foreground (or the background) to `c` at `depth`; empty at none.
std::string colour_parameters(const rgb &c, colour_depth depth, bool background = false);

// A lamp as two cells: a block in its colour; dark, a light shade in the
// terminal's own colours, which shows on a dark and on a light terminal
// alike; without colour a block still, so that the layout stays.
std::string lamp_swatch(const rgb &c, colour_depth depth);
