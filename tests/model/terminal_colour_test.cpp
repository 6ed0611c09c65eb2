// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// A lamp's colour on a terminal of 256 or 16 colours keeps its hue at every
// brightness: a red, green or blue lamp dimmed by the global brightness is
// never drawn as a grey almost black, nor two lamps of different hues alike.
#include "common/terminal_colour.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// xterm's colour cube and grey ramp, written out here as an independent
// check of the entries chosen.
rgb xterm_entry(int index)
{
    static const unsigned char levels[] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<unsigned char>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int i = index - 16;
    return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

// Which of red, green and blue are lit, as a mask.
unsigned lit(const rgb &c)
{
    return (c.red ? 1u : 0u) | (c.green ? 2u : 0u) | (c.blue ? 4u : 0u);
}

TEST(terminal_colour, a_dimmed_lamp_keeps_its_hue_in_256_and_16_colours)
{
    // The ANSI colours lit in each channel mask, normal and bright.
    const int ansi_of_mask[8][2] = {{0, 8},  {1, 9},  {2, 10}, {3, 11},
                                    {4, 12}, {5, 13}, {6, 14}, {7, 15}};
    for (const unsigned mask : {1u, 2u, 3u, 4u, 5u, 6u}) {
        for (const int level : {3, 20, 40, 128, 255}) {
            const auto v = static_cast<unsigned char>(level);
            const rgb c = {mask & 1 ? v : uint8_t{0}, mask & 2 ? v : uint8_t{0},
                           mask & 4 ? v : uint8_t{0}};
            SCOPED_TRACE(colour_hex(colour_value(c)));
            const int entry = nearest_palette_colour(c);
            ASSERT_GE(entry, 16);
            ASSERT_LT(entry, 232) << "a grey";
            EXPECT_EQ(lit(xterm_entry(entry)), mask) << entry;
            const int ansi = nearest_ansi_colour(c);
            EXPECT_TRUE(ansi == ansi_of_mask[mask][0] || ansi == ansi_of_mask[mask][1]) << ansi;
        }
    }
    // Greys stay grey and lit, black alone is black.
    for (const int level : {3, 40, 128, 250}) {
        const auto v = static_cast<unsigned char>(level);
        const int entry = nearest_palette_colour({v, v, v});
        const rgb shown = xterm_entry(entry);
        EXPECT_TRUE(shown.red == shown.green && shown.green == shown.blue && shown.red > 0)
            << level << ": " << entry;
        EXPECT_NE(nearest_ansi_colour({v, v, v}), 0) << level;
    }
    EXPECT_EQ(nearest_palette_colour({0, 0, 0}), 16);
    EXPECT_EQ(nearest_ansi_colour({0, 0, 0}), 0);
    // A near match of hue at the same brightness: orange is not yellow.
    EXPECT_EQ(xterm_entry(nearest_palette_colour({255, 128, 0})), (rgb{255, 135, 0}));
}

TEST(terminal_colour, each_depth_says_a_colour_its_way_and_a_dark_lamp_shows)
{
    const rgb red = {40, 0, 0};
    const struct {
        colour_depth depth;
        bool background;
        std::string parameters;
    } cases[] = {
        {colour_depth::true_colour, false, "38;2;40;0;0"},
        {colour_depth::palette_256, false, "38;5;52"},
        {colour_depth::palette_256, true, "48;5;52"},
        {colour_depth::ansi_16, false, "31"},
        {colour_depth::ansi_16, true, "41"},
        {colour_depth::none, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colour_parameters(red, c.depth, c.background), c.parameters)
            << static_cast<int>(c.depth);
    EXPECT_EQ(colour_parameters({255, 255, 255}, colour_depth::ansi_16), "97");
    // Dark: a shade in the terminal's own colours at every depth, never a
    // black block that a dark terminal hides.
    for (const colour_depth depth : {colour_depth::none, colour_depth::ansi_16,
                                     colour_depth::palette_256, colour_depth::true_colour})
        EXPECT_EQ(lamp_swatch({0, 0, 0}, depth), "░░");
    EXPECT_EQ(lamp_swatch(red, colour_depth::none), "██");
    EXPECT_EQ(lamp_swatch(red, colour_depth::palette_256), "\033[38;5;52m██\033[0m");
}

} // namespace
