// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// Where the lamps of a board sit on the device's face, for the views that
// draw the product itself (the web page). Optional in a board description:
// a board without it is laid out as a grid.
enum class lamp_shape { round, square, bar };

struct lamp_place {
    std::string lamp; // the logical LED ("power" for power:red ...)
    double x = 0, y = 0;
    double size = 8; // the diameter, the side, or a bar's height (its width is three times it)
    lamp_shape shape = lamp_shape::round;
};

struct panel_layout {
    // The face drawn under the lamps: an SVG file's text, empty for none.
    // Positions are in its user units (its viewBox), from its top left.
    std::string picture;
    double left = 0, top = 0, width = 0, height = 0; // the picture's viewBox
    std::vector<lamp_place> places;                  // in board order
};

const char *lamp_shape_name(lamp_shape shape);
