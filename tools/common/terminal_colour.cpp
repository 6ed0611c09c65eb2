// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/terminal_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The six levels of each channel in xterm's colour cube (16 to 231).
constexpr int CUBE_LEVELS[] = {0, 95, 135, 175, 215, 255};
constexpr int CUBE_START = 16;
// The 24 greys (232 to 255): 8, 18, ... 238.
constexpr int GREY_START = 232;
constexpr int GREYS = 24;
// xterm's ANSI 16, as most terminals show them.
constexpr rgb ANSI[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                          {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                          {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                          {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Below this saturation a colour is a grey, and is shown as one.
constexpr double GREY_SATURATION = 0.15;
// How much a degree of hue weighs against saturation and brightness
// (each 0 to 1): 36 degrees as much as all of either.
constexpr double HUE_WEIGHT = 1.0 / 36;

// Black and pure greys keep hue 0, the same number as red, so a hue means something only once
// is_grey has said no.
struct hsv {
    double hue = 0; // degrees
    double saturation = 0, value = 0;
};

// Splits a colour into hue, saturation and value. {0, 95, 135} has high 135 and low 0: value
// 135/255 = 0.53, saturation 1, and blue leads, so hue is 60 * (-95/135 + 4), about 198 degrees.
hsv hsv_of(const rgb &c)
{
    const int high = std::max({c.red, c.green, c.blue});
    const int low = std::min({c.red, c.green, c.blue});
    hsv h;
    h.value = high / 255.0;
    // Both divisions below need this: black would divide by a high of 0, and equal channels by a
    // span of 0.
    if (high == 0 || high == low)
        return h;
    h.saturation = static_cast<double>(high - low) / high;
    const double span = high - low;
    // With red highest and blue above green the quotient is negative; adding 6 before the fmod
    // wraps it round. {255, 0, 51} gives -0.2, then 5.8, then 348 degrees.
    if (high == c.red)
        h.hue = 60 * std::fmod((c.green - c.blue) / span + 6, 6);
    else if (high == c.green)
        h.hue = 60 * ((c.blue - c.red) / span + 2);
    else
        h.hue = 60 * ((c.red - c.green) / span + 4);
    return h;
}

bool is_grey(const hsv &h)
{
    return h.saturation < GREY_SATURATION;
}

// How far `candidate` is from `wanted`, hue first; a grey only by how
// bright it is, and never black for a colour that is lit.
double distance(const hsv &wanted, const rgb &candidate)
{
    const hsv h = hsv_of(candidate);
    // The fixed results stand far above any real distance, which is at most 180/36 + 1 + 1 = 7.
    // Black therefore ranks behind even an entry of the wrong kind (1e6).
    if (wanted.value > 0 && h.value == 0)
        return 1e9;
    if (is_grey(wanted) != is_grey(h))
        return 1e6;
    if (is_grey(wanted))
        return std::fabs(wanted.value - h.value);
    const double hue = std::fabs(wanted.hue - h.hue);
    // Hue is a circle: 350 and 10 degrees differ by 340 one way and 20 the other, and the shorter
    // way counts, here 20/36 = 0.56.
    return std::min(hue, 360 - hue) * HUE_WEIGHT + std::fabs(wanted.saturation - h.saturation) +
           std::fabs(wanted.value - h.value);
}

rgb palette_entry(int index)
{
    if (index < CUBE_START)
        return ANSI[index];
    if (index >= GREY_START) {
        const auto grey = static_cast<unsigned char>(8 + 10 * (index - GREY_START));
        return {grey, grey, grey};
    }
    // The cube counts in base 6, red first and blue last. Entry 208 gives i = 192: red 192/36 = 5,
    // green 32 % 6 = 2, blue 0, so {255, 135, 0}.
    const int i = index - CUBE_START;
    return {static_cast<unsigned char>(CUBE_LEVELS[i / 36]),
            static_cast<unsigned char>(CUBE_LEVELS[i / 6 % 6]),
            static_cast<unsigned char>(CUBE_LEVELS[i % 6])};
}

// Tries each entry from first to last, both included. The strict comparison keeps the lower index
// on a tie. A dim {10, 0, 0} searched from 16 to 255 lands on 52, {95, 0, 0}: the greys cost 1e6
// and black 1e9.
int nearest_of(const rgb &c, int first, int last)
{
    const hsv wanted = hsv_of(c);
    int best = first;
    for (int i = first; i <= last; ++i)
        if (distance(wanted, palette_entry(i)) < distance(wanted, palette_entry(best)))
            best = i;
    return best;
}

bool ends_with(const char *text, const char *end)
{
    // The length test comes first, so that text + n - m cannot point before the start of a short
    // text.
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

} // namespace

// The first variable that decides wins: a non-empty NO_COLOR beats COLORTERM, which beats TERM. An
// unset or unlisted TERM falls through to the 256 colours.
colour_depth terminal_colour_depth()
{
    const char *no_color = getenv("NO_COLOR");
    if (no_color && *no_color)
        return colour_depth::none;
    const char *colorterm = getenv("COLORTERM");
    if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0))
        return colour_depth::true_colour;
    const char *term = getenv("TERM");
    if (term &&
        (strcmp(term, "linux") == 0 || ends_with(term, "-16color") || ends_with(term, "-8color")))
        return colour_depth::ansi_16;
    return colour_depth::palette_256;
}

int nearest_palette_colour(const rgb &c)
{
    if (c == rgb{})
        return CUBE_START;
    // Entries 0 to 15, whose shades differ from terminal to terminal, are left out; the last one
    // tried is 232 + 24 - 1 = 255.
    return nearest_of(c, CUBE_START, GREY_START + GREYS - 1);
}

int nearest_ansi_colour(const rgb &c)
{
    return c == rgb{} ? 0 : nearest_of(c, 0, 15);
}

std::string colour_parameters(const rgb &c, colour_depth depth, bool background)
{
    const std::string layer = background ? "48" : "38";
    switch (depth) {
    case colour_depth::none:
        return "";
    case colour_depth::ansi_16: {
        const int index = nearest_ansi_colour(c);
        // SGR has two runs of eight: 30 to 37 and, for the bright half, 90 to 97, each 10 higher
        // for a background. Index 1 gives 31; index 9 gives 30 + 60 + 1 = 91, or 101 as
        // background.
        return std::to_string((background ? 40 : 30) + (index < 8 ? index : 60 + index - 8));
    }
    case colour_depth::palette_256:
        return layer + ";5;" + std::to_string(nearest_palette_colour(c));
    case colour_depth::true_colour:
        break;
    }
    return layer + ";2;" + std::to_string(c.red) + ";" + std::to_string(c.green) + ";" +
           std::to_string(c.blue);
}

std::string lamp_swatch(const rgb &c, colour_depth depth)
{
    if (c == rgb{})
        return "░░";
    // Must come before the sequence is built: with empty parameters the escape codes would still
    // be sent.
    if (depth == colour_depth::none)
        return "██";
    // The closing reset keeps the colour from running into the text that follows.
    return "\033[" + colour_parameters(c, depth) + "m██\033[0m";
}
