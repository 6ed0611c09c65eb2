// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"

#include <string>

// How many colours the view may send: 24-bit only where the terminal says it
// shows them, else the 256 of xterm's palette, which every colour terminal in
// use understands.
enum class colour_depth { palette_256, true_colour };

// From COLORTERM, the variable terminals set to say they show 24-bit colour.
colour_depth terminal_colour_depth();

// The index of the colour cube or grey ramp (16 to 255) nearest to `c`;
// the first 16 are left out, as each terminal shows them its own way.
int nearest_palette_colour(const rgb &c);

// The parameters of an SGR sequence ("38;2;R;G;B" or "38;5;N") that sets the
// foreground (or the background) to `c` at `depth`.
std::string colour_parameters(const rgb &c, colour_depth depth, bool background = false);
