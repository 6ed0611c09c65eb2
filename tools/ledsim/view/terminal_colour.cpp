// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/terminal_colour.h"

#include <cstdlib>
#include <cstring>

namespace {

// The six levels of each channel in xterm's colour cube (16 to 231).
constexpr int CUBE_LEVELS[] = {0, 95, 135, 175, 215, 255};
constexpr int CUBE_START = 16;
// The 24 greys (232 to 255): 8, 18, ... 238.
constexpr int GREY_START = 232;
constexpr int GREYS = 24;

// A tie goes to the lower level, as only a strictly smaller distance replaces the best: 115 is 20
// from both 95 and 135 and gives step 1.
int nearest_cube_step(int value)
{
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (abs(CUBE_LEVELS[i] - value) < abs(CUBE_LEVELS[best] - value))
            best = i;
    }
    return best;
}

int squared_distance(const rgb &c, int red, int green, int blue)
{
    const int r = c.red - red, g = c.green - green, b = c.blue - blue;
    return r * r + g * g + b * b;
}

} // namespace

colour_depth terminal_colour_depth()
{
    const char *colorterm = getenv("COLORTERM");
    if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
        return colour_depth::true_colour;
    return colour_depth::palette_256;
}

int nearest_palette_colour(const rgb &c)
{
    const int r = nearest_cube_step(c.red), g = nearest_cube_step(c.green),
              b = nearest_cube_step(c.blue);
    // Red counts 36, green 6 and blue 1: 255, 128, 0 has steps 5, 2, 0 and gives 16 + 180 + 12 =
    // 208.
    const int cube = CUBE_START + 36 * r + 6 * g + b;
    const int cube_distance = squared_distance(c, CUBE_LEVELS[r], CUBE_LEVELS[g], CUBE_LEVELS[b]);
    const int mean = (c.red + c.green + c.blue) / 3;
    // The ends are clamped to the ramp, and the 5 rounds to the nearest grey: a mean of 100 gives
    // 97 / 10 = 9, the grey 98.
    const int step = mean < 8 ? 0 : mean > 238 ? GREYS - 1 : (mean - 8 + 5) / 10;
    const int grey = 8 + 10 * step;
    // On a tie the cube wins, so black stays 16, an exact match.
    if (squared_distance(c, grey, grey, grey) < cube_distance)
        return GREY_START + step;
    return cube;
}

std::string colour_parameters(const rgb &c, colour_depth depth, bool background)
{
    const std::string layer = background ? "48" : "38";
    if (depth == colour_depth::true_colour)
        return layer + ";2;" + std::to_string(c.red) + ";" + std::to_string(c.green) + ";" +
               std::to_string(c.blue);
    return layer + ";5;" + std::to_string(nearest_palette_colour(c));
}
