// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "ledsim plot": a hand-written trace drawn as SVG (rendered by
// rsvg-convert) and as PNG shows each lamp's colour at known times, the
// mark of a trigger's span, and refuses malformed traces.
#include "program_run.h"

#include <cairo.h>
#include <cmath>
#include <fstream>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Seven kernel LEDs, four lamps; the last change at 3.9 s puts the axis
// end at 4 s. Write and event lines are not part of the timeline.
const char *const TRACE = R"(0.000000 power:red shows 0/255 none by board
0.000000 power:green shows 255/255 none by board
0.000000 power:blue shows 0/255 none by board
0.000000 status:red shows 0/255 none by board
0.000000 status:green shows 0/255 none by board
0.000000 status:blue shows 0/255 none by board
0.000000 mute:red shows 0/1 none by board
0.000000 lamp shows 0/100 none by board
1.000000 power:red/brightness "255 shows 1/1 x by write" = -1 EINVAL
1.000000 power:red shows 255/255 none by write
1.000000 power:green shows 0/255 none by write
1.200000 unplug mute
1.500000 mute:red shows 1/1 none by write
2.000000 status:blue shows 255/255 timer by write
2.500000 status:blue shows 0/255 timer by kernel
3.000000 status:blue shows 255/255 timer by kernel
3.000000 lamp shows 50/100 none by write
3.500000 status:blue shows 0/255 none by write
3.900000 power:blue shows 255/255 none by write
)";

// The picture's layout, kept here on its own as an independent check: the
// time axis runs from x 170 (0 s) to x 970 (4 s); lane N's colour band is
// 17 pixels high from y 49 + 34 N, its trigger mark 2 pixels from 3 above;
// below the lanes 44 pixels of axis, then a legend row of 22, its first
// swatch 10 pixels square from x 9 and 4 below the row's top.
constexpr int WIDTH = 1000;
constexpr int HEIGHT = 36 + 4 * 34 + 44 + 22;

int x_at(double seconds)
{
    // 800 pixels for 4 seconds are 200 a second, so 2.25 s lies at 170 + 450 = 620. This holds
    // only while the axis ends at 4 s, which a trace whose last time is 3.9 s gives.
    return 170 + static_cast<int>(seconds * 200);
}

int band_middle(int lane)
{
    // Row 8 of the band's 17 has eight rows above it and eight below, well away from the edges.
    // For lane 1 that is 49 + 34 + 8 = 91.
    return 49 + 34 * lane + 8;
}

// One point of the picture and the colour expected there. The times are chosen between changes,
// not on them, so that a pixel's rounding at an edge does not matter.
struct pixel_case {
    const char *what;
    int lane;
    double seconds;
    int red, green, blue;
    bool on_mark; // the trigger mark's row instead of the colour band
};

// Lanes follow the order in which the lamps first appear in TRACE: power 0, status 1, mute 2, lamp
// 3. Power turns magenta because blue joins red at 3.9 s, and lamp at 50 of 100 is half of 255,
// rounded to 128. The timer's mark is expected from 2.0 s, when the trigger is set, to 3.5 s, when
// it goes back to none.
const pixel_case PIXELS[] = {
    {"power green at start", 0, 0.5, 0, 255, 0, false},
    {"power red after the write", 0, 2.0, 255, 0, 0, false},
    {"power magenta at the end", 0, 3.95, 255, 0, 255, false},
    {"status dark", 1, 1.0, 0, 0, 0, false},
    {"status blue blink on", 1, 2.25, 0, 0, 255, false},
    {"status blue blink off", 1, 2.75, 0, 0, 0, false},
    {"status blue blink on again", 1, 3.25, 0, 0, 255, false},
    {"status dark without trigger", 1, 3.75, 0, 0, 0, false},
    {"mute off", 2, 1.0, 0, 0, 0, false},
    {"mute at its maximum of 1", 2, 2.0, 255, 0, 0, false},
    {"single lamp off", 3, 2.0, 0, 0, 0, false},
    {"single lamp at half", 3, 3.5, 128, 128, 128, false},
    {"no trigger mark before the timer", 1, 0.75, 255, 255, 255, true},
    {"timer mark", 1, 3.2, 84, 84, 84, true},
    {"no trigger mark after none", 1, 3.75, 255, 255, 255, true},
};

// The pixel at x, y of a PNG, as 0xRRGGBB.
uint32_t pixel_of(const std::string &png, int x, int y)
{
    cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
    EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
    cairo_surface_flush(image);
    const unsigned char *data = cairo_image_surface_get_data(image);
    const uint32_t word = *reinterpret_cast<const uint32_t *>(
        data + y * cairo_image_surface_get_stride(image) + x * 4);
    cairo_surface_destroy(image);
    return word & 0xffffff;
}

class plot : public testing::Test {
protected:
    void SetUp() override
    {
        directory_ = g_dir_make_tmp("ledsim-plot-XXXXXX", nullptr);
        ASSERT_NE(directory_, nullptr);
    }
    void TearDown() override
    {
        // The directory can be removed only once it is empty. Names for which no file was made are
        // in the list too; g_remove then fails and its result is ignored.
        for (const std::string &file : created_)
            g_remove(file.c_str());
        g_rmdir(directory_);
        g_free(directory_);
    }
    // Notes the name for TearDown as well as building it, so a file a case creates has to be named
    // through here or it would keep the directory from being removed. The string is returned as a
    // copy and stays valid when created_ grows.
    std::string path(const char *name)
    {
        created_.push_back(std::string(directory_) + "/" + name);
        return created_.back();
    }

    // Runs a program; its status, and its standard error in `error`.
    static int run(const std::vector<std::string> &arguments, std::string *error = nullptr)
    {
        const program_run ran = run_program(arguments);
        if (error)
            *error = ran.error;
        return ran.status;
    }

    // Without a list of its own the check uses PIXELS, which fits TRACE alone; a case with another
    // trace has to bring its own points.
    static void expect_pixels(const std::string &png, const std::vector<pixel_case> &pixels = {
                                                          std::begin(PIXELS), std::end(PIXELS)})
    {
        cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
        // When it cannot read the file, cairo returns a surface that carries an error, not a null
        // pointer. So the status is asserted before the size or the pixels are used.
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
        // Cairo asks for a flush before a surface's memory is read directly.
        cairo_surface_flush(image);
        EXPECT_EQ(cairo_image_surface_get_width(image), WIDTH);
        EXPECT_EQ(cairo_image_surface_get_height(image), HEIGHT);
        const unsigned char *data = cairo_image_surface_get_data(image);
        // A row in memory may be longer than its 4 bytes a pixel, so rows are reached by the
        // stride and not by the width.
        const int stride = cairo_image_surface_get_stride(image);
        for (const pixel_case &c : pixels) {
            SCOPED_TRACE(c.what);
            // The mark takes the two rows that begin 3 above the band, and this is the second of
            // them. For lane 1 the band begins at 83, the mark covers 80 and 81, and 81 is read.
            const int y = c.on_mark ? 49 + 34 * c.lane - 2 : band_middle(c.lane);
            // Native-endian 0xAARRGGBB words.
            const auto word =
                *reinterpret_cast<const uint32_t *>(data + y * stride + x_at(c.seconds) * 4);
            // The shifts take the channels out of the word: 0xffff0000 gives red 255, green 0 and
            // blue 0. The tolerance of 2 leaves room for rounding, for example where half
            // brightness falls between 127 and 128.
            EXPECT_NEAR(static_cast<int>((word >> 16) & 0xff), c.red, 2);
            EXPECT_NEAR(static_cast<int>((word >> 8) & 0xff), c.green, 2);
            EXPECT_NEAR(static_cast<int>(word & 0xff), c.blue, 2);
        }
        cairo_surface_destroy(image);
    }

private:
    char *directory_ = nullptr;
    std::vector<std::string> created_;
};

TEST_F(plot, svg_rendered_by_librsvg_shows_each_lamp_at_known_times)
{
    char *rsvg_convert = g_find_program_in_path("rsvg-convert");
    g_free(rsvg_convert);
    if (!rsvg_convert)
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string trace = path("run.trace");
    const std::string svg = path("run.svg");
    const std::string png = path("run-rendered.png");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), TRACE, -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", svg}), 0);
    ASSERT_EQ(run({"rsvg-convert", svg, "-o", png}), 0);
    // The rendered SVG is held to the same points and the same size as the PNG that ledsim draws
    // itself, so the two formats cannot drift apart in layout.
    expect_pixels(png);
}

TEST_F(plot, png_shows_each_lamp_at_known_times)
{
    const std::string trace = path("run.trace");
    const std::string png = path("run.png");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), TRACE, -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", "-o", png, trace}), 0);
    expect_pixels(png);
    // The legend's first swatch: the colour shown longest, dark, outlined
    // so that it shows on the white.
    const int legend_top = 36 + 4 * 34 + 44;
    EXPECT_EQ(pixel_of(png, 14, legend_top + 9), 0x000000u);
    EXPECT_EQ(pixel_of(png, 8, legend_top + 9), 0x666666u);
}

// Two recordings of a failed diff: each LED's expected lane above its
// actual one, so lanes 0 and 1 are power, 2 and 3 status.
TEST_F(plot, two_recordings_show_each_led_expected_above_actual)
{
    const std::string header = "ledsim-recording 1\nboard demo.ini\n"
                               "led power red/255 green/255 blue/255\n"
                               "led status red/255 green/255 blue/255\n";
    const std::string expected = path("expected.rec");
    const std::string actual = path("actual.rec");
    const std::string png = path("diff.png");
    const std::string blink = "2000 status trigger timer\n2500 status colour #0000ff kernel\n"
                              "3000 status colour #000000 kernel\nend 3900\n";
    ASSERT_TRUE(g_file_set_contents(
        expected.c_str(), (header + "1000 power colour #ff0000\n" + blink).c_str(), -1, nullptr));
    ASSERT_TRUE(g_file_set_contents(
        actual.c_str(), (header + "1000 power colour #00ff00\n" + blink).c_str(), -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", expected, actual, "-o", png}), 0);
    expect_pixels(png, {
                           {"power dark at first, expected", 0, 0.5, 0, 0, 0, false},
                           {"power red, expected", 0, 1.5, 255, 0, 0, false},
                           {"power green, as shown", 1, 1.5, 0, 255, 0, false},
                           {"status lit in the blink, expected", 2, 2.75, 0, 0, 255, false},
                           {"status lit in the blink, as shown", 3, 2.75, 0, 0, 255, false},
                           {"status dark after the blink", 3, 3.5, 0, 0, 0, false},
                           {"timer mark, as shown", 3, 2.2, 84, 84, 84, true},
                       });
    // Power differs (red, green), status does not: power's two lanes are
    // marked at the left edge, status's are not.
    EXPECT_EQ(pixel_of(png, 2, band_middle(0)), 0xd91919u);
    EXPECT_EQ(pixel_of(png, 2, band_middle(1)), 0xd91919u);
    EXPECT_EQ(pixel_of(png, 2, band_middle(2)), 0xffffffu);
    EXPECT_EQ(pixel_of(png, 2, band_middle(3)), 0xffffffu);
}

// A trigger's name is written whole, also past a span narrower than it:
// "heartbeat" over 0.1 s (20 pixels) reaches on to the right of it.
TEST_F(plot, a_trigger_name_is_written_whole_past_a_short_span)
{
    const std::string rec = path("short.rec");
    const std::string png = path("short.png");
    ASSERT_TRUE(g_file_set_contents(rec.c_str(),
                                    "ledsim-recording 1\nboard b.ini\n"
                                    "led status red/255 green/255 blue/255\n"
                                    "2000 status trigger heartbeat\n"
                                    "2100 status trigger none\nend 3900\n",
                                    -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", rec, "-o", png}), 0);
    int inked = 0;
    for (int x = x_at(2.1) + 4; x < x_at(2.1) + 24; ++x)
        for (int y = 36; y < 46; ++y)
            inked += pixel_of(png, x, y) != 0xffffffu ? 1 : 0;
    EXPECT_GT(inked, 10) << "the name stops at its span's end";
}

// Where a lamp flickers faster than a pixel (a column is 5 ms), its columns
// are drawn half high, in the lit colour; a lone flash shorter than a pixel
// still fills its column, and a blink the pixels resolve is drawn as it
// is.
TEST_F(plot, a_flicker_finer_than_a_pixel_is_drawn_half_high)
{
    std::string text = "ledsim-recording 1\nboard b.ini\n"
                       "led flicker red/255 green/255 blue/255\n"
                       "led flash red/255 green/255 blue/255\n"
                       "led blink red/255 green/255 blue/255\n";
    for (int ms = 1000; ms < 2000; ms += 2) {
        text += std::to_string(ms) + " flicker colour " + (ms % 4 ? "#000000" : "#ff0000") + "\n";
        if (ms % 50 == 0)
            text +=
                std::to_string(ms) + " blink colour " + (ms % 100 ? "#000000" : "#0000ff") + "\n";
    }
    text += "2001 flash colour #00ff00\n2002 flash colour #000000\nend 3900\n";
    const std::string rec = path("flicker.rec");
    const std::string png = path("flicker.png");
    ASSERT_TRUE(g_file_set_contents(rec.c_str(), text.c_str(), -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", rec, "-o", png}), 0);
    const struct {
        const char *what;
        int lane;
        double seconds;
        uint32_t top, bottom; // of the band
    } cases[] = {
        {"dark before the flicker", 0, 0.5, 0x000000, 0x000000},
        {"flicker", 0, 1.5, 0xff0000, 0x000000},
        {"dark after the flicker", 0, 2.5, 0x000000, 0x000000},
        {"the flash's column", 1, 2.001, 0x00ff00, 0x00ff00},
        {"before the flash", 1, 1.99, 0x000000, 0x000000},
        {"after the flash", 1, 2.015, 0x000000, 0x000000},
        {"blink on", 2, 1.025, 0x0000ff, 0x0000ff},
        {"blink off", 2, 1.075, 0x000000, 0x000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int top = 49 + 34 * c.lane;
        EXPECT_EQ(pixel_of(png, x_at(c.seconds), top + 1), c.top);
        EXPECT_EQ(pixel_of(png, x_at(c.seconds), top + 15), c.bottom);
    }
}

// A recording of `leds` LEDs, LED i lit from 1 s in red, green or blue by
// turns (i % 3).
std::string recording_of_leds(int leds)
{
    std::string text = "ledsim-recording 1\nboard big.ini\n";
    for (int i = 0; i < leds; ++i)
        text += "led led" + std::to_string(i) + " red/255 green/255 blue/255\n";
    const char *const colours[] = {"#ff0000", "#00ff00", "#0000ff"};
    for (int i = 0; i < leds; ++i)
        text += "1000 led" + std::to_string(i) + " colour " + colours[i % 3] + "\n";
    return text + "end 3900\n";
}

// Past cairo's 32,767 pixels the lanes grow thinner, to a pixel each; kept
// here on its own: 32,665 pixels for the lanes, a quarter of each a gap.
TEST_F(plot, a_board_of_thousands_of_leds_is_drawn_in_thinner_lanes)
{
    const std::string recording = path("big.rec");
    const std::string png = path("big.png");
    for (const int leds : {3000, 32665}) {
        SCOPED_TRACE(leds);
        ASSERT_TRUE(
            g_file_set_contents(recording.c_str(), recording_of_leds(leds).c_str(), -1, nullptr));
        ASSERT_EQ(run({LEDSIM_PATH, "plot", recording, "-o", png}), 0);
        cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        const int lane = 32665 / leds;
        EXPECT_EQ(cairo_image_surface_get_height(image), 36 + leds * lane + 44 + 22);
        const unsigned char *data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (const int i : {0, 1, 2, leds / 2, leds - 1}) {
            const int y = 36 + i * lane + (lane - lane / 4) / 2;
            const auto colour_at = [&](double seconds) {
                return *reinterpret_cast<const uint32_t *>(data + y * stride + x_at(seconds) * 4) &
                       0xffffff;
            };
            EXPECT_EQ(colour_at(0.5), 0u) << "lane " << i;
            EXPECT_EQ(colour_at(2.0), 0xff0000u >> (8 * (i % 3))) << "lane " << i;
        }
        cairo_surface_destroy(image);
    }
    // One more than fits: refused, and a way named.
    ASSERT_TRUE(
        g_file_set_contents(recording.c_str(), recording_of_leds(32666).c_str(), -1, nullptr));
    g_remove(png.c_str());
    std::string error;
    EXPECT_EQ(run({LEDSIM_PATH, "plot", recording, "-o", png}, &error), 1);
    EXPECT_EQ(error, "ledsim: " + png +
                         ": 32666 lanes do not fit in a picture, even of a pixel each (32665 at "
                         "most); a .vcd takes any number of LEDs\n");
    EXPECT_FALSE(g_file_test(png.c_str(), G_FILE_TEST_EXISTS));
}

// A trace of 1.29 million lamps once ended in an assertion inside cairo:
// refused, in either format, before anything is drawn.
TEST_F(plot, a_picture_of_a_million_lamps_is_refused_before_cairo_draws)
{
    const std::string trace = path("huge.trace");
    std::string text = "ledsim-trace 2\n";
    for (int i = 0; i < 1290000; ++i)
        text += "0.000000 shows l" + std::to_string(i) + " 1/1 none by board\n";
    ASSERT_TRUE(
        g_file_set_contents(trace.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
    for (const char *name : {"huge.svg", "huge.png"}) {
        const std::string picture = path(name);
        std::string error;
        EXPECT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", picture}, &error), 1);
        EXPECT_EQ(error, "ledsim: " + picture +
                             ": 1290000 lanes do not fit in a picture, even of a pixel each "
                             "(32665 at most); a .vcd takes any number of LEDs\n");
        EXPECT_FALSE(g_file_test(picture.c_str(), G_FILE_TEST_EXISTS));
    }
}

// A VCD that cannot be written all (a full disk, here a limit on the
// file's size) says why, not "Success", and leaves no file.
TEST_F(plot, a_vcd_that_cannot_be_written_names_the_error)
{
    const std::string trace = path("long.trace");
    std::string text = "ledsim-trace 2\n0.000000 shows a:red 0/255 none by board\n";
    for (int i = 1; i < 2000; ++i)
        text += std::to_string(i) + ".000000 shows a:red " + std::to_string(i % 256) +
                "/255 none by write\n";
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), text.c_str(), -1, nullptr));
    const std::string vcd = path("long.vcd");
    std::string error;
    EXPECT_EQ(run({"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$@\"", "sh", LEDSIM_PATH, "plot",
                   trace, "-o", vcd},
                  &error),
              1);
    EXPECT_EQ(error, "ledsim: cannot write " + vcd + ": File too large\n");
    EXPECT_FALSE(g_file_test(vcd.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(plot, refuses_what_it_cannot_draw)
{
    const std::string trace = path("bad.trace");
    const std::string picture = path("bad.svg");
    struct refusal {
        const char *text;
        const char *picture_suffix;
        std::string problem; // after "ledsim: "
    } cases[] = {
        {"0.0 a:red shows 0/255 none by board\n0.5 a:red shows 1 none by write\n", ".svg",
         trace + ":2: not “SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE”"},
        {"0.0 a:red shows 0/0 none by board\n", ".svg",
         trace + ":1: not “SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE”"},
        {"0.0 a:red shows 0/255 none by magic\n", ".svg",
         trace + ":1: not “SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE”"},
        {"0.0 a:red/brightness \"1\" = 1\n0.1 unplug a\n", ".svg",
         trace + ": no line says what an LED shows"},
        {"0.0 a:red shows 0/255 none by board\n", ".pdf",
         picture.substr(0, picture.size() - 4) +
             ".pdf: the picture's name must end in .svg, .png or .vcd"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(g_file_set_contents(trace.c_str(), c.text, -1, nullptr));
        const std::string out = picture.substr(0, picture.size() - 4) + c.picture_suffix;
        std::string error;
        EXPECT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", out}, &error), 2);
        EXPECT_EQ(error, "ledsim: " + c.problem + "\n");
        EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
    }
    // Written byte for byte: some hold a NUL.
    const std::string v2 = std::string("ledsim-trace 2\n");
    const std::string shows_kind = "not “SECONDS shows NAME BRIGHTNESS/MAX TRIGGER by CAUSE”";
    const struct {
        const char *what;
        std::string text;
        std::string problem; // after "ledsim: TRACE:"
    } hostile[] = {
        {"time going back",
         "1.0 a:red shows 0/255 none by board\n0.5 a:red shows 1/255 none by write\n",
         "2: the time goes back, to 0.5 s after 1.000000 s"},
        {"time going back on a write line",
         v2 + "1.0 shows a:red 0/255 none by board\n0.5 write a:red/brightness \"1\" = 1\n",
         "3: the time goes back, to 0.5 s after 1.000000 s"},
        {"a hexadecimal time", "0x10 a:red shows 0/255 none by board\n",
         "1: \"0x10\" is not the board's time in seconds (as \"12.000250\")"},
        {"a NUL in the time", std::string("0\0.5 a:red shows 0/255 none by board\n", 37),
         "1: a NUL byte; a trace is text"},
        {"an extreme time", "1.7e308 a:red shows 0/255 none by board\n",
         "1: \"1.7e308\" is not the board's time in seconds (as \"12.000250\")"},
        {"a time of more digits than any run", "1234567890123 a:red shows 0/255 none by board\n",
         "1: \"1234567890123\" is not the board's time in seconds (as \"12.000250\")"},
        {"a negative time", "-1 a:red shows 0/255 none by board\n",
         "1: \"-1\" is not the board's time in seconds (as \"12.000250\")"},
        {"infinity", "inf a:red shows 0/255 none by board\n",
         "1: \"inf\" is not the board's time in seconds (as \"12.000250\")"},
        {"a time that retitles the terminal", "\x1b]0;T\a a:red shows 0/255 none by board\n",
         "1: \"\\x1b]0;T\\x07\" is not the board's time in seconds (as \"12.000250\")"},
        {"a line of the first format in the second", v2 + "0.0 a:red shows 0/255 none by board\n",
         "2: no kind of line after the time (\"shows\", \"write\", \"unplug\", ...)"},
        {"a malformed shows line", v2 + "0.0 shows a:red 0/255 none\n", "2: " + shows_kind},
        {"a blank line", v2 + "0.0 shows a:red 0/255 none by board\n\n",
         "3: \"\" is not the board's time in seconds (as \"12.000250\")"},
    };
    for (const auto &c : hostile) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(g_file_set_contents(trace.c_str(), c.text.data(),
                                        static_cast<gssize>(c.text.size()), nullptr));
        std::string error;
        EXPECT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", picture}, &error), 2);
        EXPECT_EQ(error, "ledsim: " + trace + ":" + c.problem + "\n");
        EXPECT_FALSE(g_file_test(picture.c_str(), G_FILE_TEST_EXISTS));
    }
    std::string error;
    EXPECT_EQ(run({LEDSIM_PATH, "plot", trace + ".missing", "-o", picture}, &error), 2);
    EXPECT_NE(error.find(trace + ".missing"), std::string::npos) << error;
}

} // namespace

namespace {

// The last time a run could reach, and a change at 0: the picture is drawn
// at once, as any other.
TEST_F(plot, the_longest_time_a_trace_holds_is_drawn)
{
    const std::string trace = path("long.trace");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(),
                                    "ledsim-trace 2\n0 shows a:red 255/255 none by board\n"
                                    "999999999999.999999 shows a:red 0/255 none by write\n",
                                    -1, nullptr));
    // In microseconds, the unit in which the VCD cases below read times, the last change is at
    // 10^18 - 1, which still fits in a signed 64-bit number. The pictures are not looked at, just
    // the exit status.
    for (const char *name : {"long.svg", "long.png", "long.vcd"})
        EXPECT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", path(name)}), 0) << name;
}

// Each signal's value at a time, from a VCD that GTKWave's converters or
// sigrok-cli wrote; a colour "#rrggbb" as the number 0xrrggbb.
class vcd_values {
public:
    explicit vcd_values(const std::string &text)
    {
        std::istringstream in(text);
        std::vector<std::string> scope;
        long long now = 0;
        bool changes = false; // past the definitions
        for (std::string word; in >> word;) {
            if (word == "$scope") {
                std::string kind, name;
                in >> kind >> name;
                scope.push_back(name);
            } else if (word == "$upscope") {
                scope.pop_back();
            } else if (word == "$var") {
                std::string kind, width, code, name;
                in >> kind >> width >> code >> name;
                names_[code] = scope.back() + "." + name;
            } else if (word[0] == '#') {
                now = std::stoll(word.substr(1));
            } else if (word == "$enddefinitions") {
                changes = true;
            } else if (changes && (word[0] == 'b' || word[0] == 'r' || word[0] == 's')) {
                std::string code;
                in >> code;
                const std::string value = word.substr(1);
                changes_[names_[code]].emplace_back(
                    now, word[0] == 'b'   ? std::stoull(value, nullptr, 2)
                         : word[0] == 'r' ? std::stoull(value)
                                          : std::stoull(value.substr(1), nullptr, 16));
            } else if ((word[0] == '0' || word[0] == '1') && names_.count(word.substr(1))) {
                changes_[names_[word.substr(1)]].emplace_back(now, word[0] - '0');
            }
        }
    }

    // -1 for a signal that is not there.
    long long at(const std::string &signal, long long time) const
    {
        const auto found = changes_.find(signal);
        if (found == changes_.end())
            return -1;
        // Also the answer for a time before the signal's first value.
        long long value = -1;
        // Changes were appended in the file's order, which is that of time, so the last one not
        // after `time` wins. A change exactly at `time` counts: mute:red gives 0 at 1200000 and 1
        // at 1500000.
        for (const auto &[when, v] : found->second) {
            if (when <= time)
                value = static_cast<long long>(v);
        }
        return value;
    }

private:
    // From a signal's short code to "scope.name". The codes are the writing program's choice and
    // may differ after a conversion.
    std::map<std::string, std::string> names_;
    // Time and value of each change, by "scope.name" and not by code, so that a caller can ask for
    // a signal under the name it has in the trace.
    std::map<std::string, std::vector<std::pair<long long, unsigned long long>>> changes_;
};

// A program that fails marks the case as failed, but its output is still returned and read, so
// further expectations may fail after it.
std::string output_of(const std::vector<std::string> &arguments)
{
    const program_run ran = run_program(arguments);
    EXPECT_EQ(ran.status, 0) << arguments[0];
    return ran.out;
}

bool installed(const char *program)
{
    char *found = g_find_program_in_path(program);
    g_free(found);
    return found != nullptr;
}

TEST_F(plot, vcd_read_back_by_gtkwave_holds_each_signal_at_known_times)
{
    if (!installed("vcd2fst") || !installed("fst2vcd"))
        GTEST_SKIP() << "vcd2fst and fst2vcd (gtkwave) are not installed";
    const std::string trace = path("run.trace");
    const std::string vcd = path("run.vcd");
    const std::string fst = path("run.fst");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), TRACE, -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", vcd}), 0);
    ASSERT_EQ(run({"vcd2fst", vcd, fst}), 0);
    const vcd_values values(output_of({"fst2vcd", fst}));
    const struct {
        const char *signal;
        double seconds;
        long long value;
    } cases[] = {
        {"leds.power:red", 0.5, 0},
        {"leds.power:red", 1.0, 255},
        {"leds.power:green", 0.5, 255},
        {"leds.power:green", 1.5, 0},
        {"leds.mute:red", 1.2, 0},
        {"leds.mute:red", 1.5, 1},
        {"leds.status:blue", 2.25, 255},
        {"leds.status:blue", 2.75, 0},
        {"leds.lamp", 3.0, 50},
        {"lamps.power", 0.5, 0x00ff00},
        {"lamps.power", 2.0, 0xff0000},
        {"lamps.power", 3.95, 0xff00ff},
        {"lamps.status", 3.2, 0x0000ff},
        {"lamps.lamp", 3.5, -1}, // one channel: no colour
        {"lit.power:red", 0.5, 0},
        {"lit.power:red", 1.0, 1},
        {"lit.lamp", 2.0, 0},
        {"lit.lamp", 3.0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " at " + std::to_string(c.seconds));
        EXPECT_EQ(values.at(c.signal, std::llround(c.seconds * 1e6)), c.value);
    }
}

// sigrok-cli (libsigrok 0.5, as PulseView) takes the one-bit signals only,
// and stops at a value it cannot read: each LED is there, with its samples.
TEST_F(plot, vcd_read_back_by_sigrok_shows_each_led_lit_at_known_times)
{
    if (!installed("sigrok-cli"))
        GTEST_SKIP() << "sigrok-cli is not installed";
    const std::string trace = path("sigrok.trace");
    const std::string vcd = path("sigrok.vcd");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), TRACE, -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", vcd}), 0);
    const vcd_values values(output_of({"sigrok-cli", "-I", "vcd", "-i", vcd, "-O", "vcd"}));
    const struct {
        const char *led;
        double seconds;
        long long lit;
    } cases[] = {
        {"power:red", 0.5, 0},    {"power:red", 1.0, 1},    {"power:green", 0.5, 1},
        {"power:green", 1.5, 0},  {"power:blue", 3.5, 0},   {"status:red", 3.5, 0},
        {"status:green", 3.5, 0}, {"status:blue", 2.25, 1}, {"status:blue", 2.75, 0},
        {"mute:red", 1.2, 0},     {"mute:red", 1.6, 1},     {"lamp", 2.9, 0},
        {"lamp", 3.2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.led) + " at " + std::to_string(c.seconds));
        EXPECT_EQ(values.at(std::string("libsigrok.") + c.led, std::llround(c.seconds * 1e6)),
                  c.lit);
    }
}

// Past 82 signals the codes take two characters; a real's or a string's
// code must not read to libsigrok as another signal's value. Each of 60
// LEDs lights at its own time, 10 ms after the one before, and only then.
TEST_F(plot, vcd_of_many_leds_read_back_by_sigrok_keeps_each_led_apart)
{
    if (!installed("sigrok-cli"))
        GTEST_SKIP() << "sigrok-cli is not installed";
    constexpr int LEDS = 60;
    std::string text = "ledsim-trace 2\n";
    for (int i = 0; i < LEDS; ++i)
        text += "0.000000 shows l" + std::to_string(i) + ":red 0/255 none by board\n";
    for (int i = 0; i < LEDS; ++i) {
        char at[16];
        snprintf(at, sizeof at, "0.%03d000", 10 * (i + 1));
        text += std::string(at) + " shows l" + std::to_string(i) + ":red 200/255 none by write\n";
    }
    text += "1.000000 shows l0:red 0/255 none by write\n";
    const std::string trace = path("many.trace");
    const std::string vcd = path("many.vcd");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), text.c_str(), -1, nullptr));
    ASSERT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", vcd}), 0);
    const vcd_values values(output_of({"sigrok-cli", "-I", "vcd", "-i", vcd, "-O", "vcd"}));
    for (int i = 0; i < LEDS; ++i) {
        const std::string led = "libsigrok.l" + std::to_string(i) + ":red";
        SCOPED_TRACE(led);
        EXPECT_EQ(values.at(led, i * 10000LL + 5000), 0);
        EXPECT_EQ(values.at(led, i * 10000LL + 15000), 1);
    }
}

// The size of a file in bytes, -1 when it is not there.
long long size_of(const std::string &path)
{
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

const std::string RECORDING_HEADER = "ledsim-recording 1\nboard demo.ini\n"
                                     "led power red/255 green/255 blue/255\n"
                                     "led status red/255 green/255 blue/255\n";

// VCDs checked by hand. A pair of recordings: a scope for each with its
// lit bits; the colours at 0 ms in the dump; at 100 ms, a tie, the
// expected's change first; its trigger line no signal; and the later of
// the two ends. One recording alone is in scope "leds". TRACE: each
// channel's brightness and bit, and the colour of each lamp of more than
// one channel, changing with each of its channels' lines.
TEST_F(plot, a_vcd_holds_each_change_in_time_order)
{
    const std::string trace = path("run.trace");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(), TRACE, -1, nullptr));
    const std::string expected = path("expected.rec");
    const std::string actual = path("actual.rec");
    ASSERT_TRUE(g_file_set_contents(
        expected.c_str(),
        (RECORDING_HEADER + "0 power colour #00ff00\n100 status trigger timer\n"
                            "100 status colour #0000ff kernel\n300 status colour #000000 kernel\n"
                            "500 power colour #ff0000\nend 600\n")
            .c_str(),
        -1, nullptr));
    ASSERT_TRUE(g_file_set_contents(
        actual.c_str(),
        (RECORDING_HEADER + "0 power colour #00ff00\n100 status colour #0000ff\n"
                            "320 status colour #000000\n500 power colour #ff0000\nend 700\n")
            .c_str(),
        -1, nullptr));
    const std::string start = "$version ledsim $end\n$timescale 1ms $end\n";
    const std::string dump = "$enddefinitions $end\n#0\n$dumpvars\n";
    const struct {
        const char *what;
        std::vector<std::string> inputs;
        std::string vcd;
    } cases[] = {
        {"one recording",
         {expected},
         start +
             "$scope module leds $end\n$var string 1 ! power $end\n"
             "$var string 1 \" status $end\n$scope module lit $end\n"
             "$var wire 1 % power $end\n$var wire 1 & status $end\n"
             "$upscope $end\n$upscope $end\n" +
             dump + "s#00ff00 !\ns#000000 \"\n1%\n0&\n$end\n" +
             "#100\ns#0000ff \"\n1&\n#300\ns#000000 \"\n0&\n#500\ns#ff0000 !\n#600\n"},
        {"expected and actual",
         {expected, actual},
         start +
             "$scope module expected $end\n$var string 1 ! power $end\n"
             "$var string 1 \" status $end\n$scope module lit $end\n"
             "$var wire 1 % power $end\n$var wire 1 & status $end\n"
             "$upscope $end\n$upscope $end\n"
             "$scope module actual $end\n$var string 1 ' power $end\n"
             "$var string 1 ( status $end\n$scope module lit $end\n"
             "$var wire 1 ) power $end\n$var wire 1 * status $end\n"
             "$upscope $end\n$upscope $end\n" +
             dump + "s#00ff00 !\ns#000000 \"\n1%\n0&\ns#00ff00 '\ns#000000 (\n1)\n0*\n$end\n" +
             "#100\ns#0000ff \"\n1&\ns#0000ff (\n1*\n#300\ns#000000 \"\n0&\n"
             "#320\ns#000000 (\n0*\n#500\ns#ff0000 !\ns#ff0000 '\n#700\n"},
        {"a trace",
         {trace},
         "$version ledsim $end\n$timescale 1us $end\n"
         "$scope module leds $end\n$var real 64 ! power:red $end\n"
         "$var real 64 \" power:green $end\n$var real 64 % power:blue $end\n"
         "$var real 64 & status:red $end\n$var real 64 ' status:green $end\n"
         "$var real 64 ( status:blue $end\n$var real 64 ) mute:red $end\n"
         "$var real 64 * lamp $end\n$upscope $end\n"
         "$scope module lit $end\n$var wire 1 + power:red $end\n"
         "$var wire 1 , power:green $end\n$var wire 1 - power:blue $end\n"
         "$var wire 1 . status:red $end\n$var wire 1 / status:green $end\n"
         "$var wire 1 2 status:blue $end\n$var wire 1 3 mute:red $end\n"
         "$var wire 1 4 lamp $end\n$upscope $end\n"
         "$scope module lamps $end\n$var string 1 5 power $end\n"
         "$var string 1 6 status $end\n$upscope $end\n" +
             dump +
             "r0 !\nr255 \"\nr0 %\nr0 &\nr0 '\nr0 (\nr0 )\nr0 *\n"
             "0+\n1,\n0-\n0.\n0/\n02\n03\n04\ns#00ff00 5\ns#000000 6\n$end\n"
             "#1000000\nr255 !\n1+\ns#ffff00 5\nr0 \"\n0,\ns#ff0000 5\n#1500000\nr1 )\n13\n"
             "#2000000\nr255 (\n12\ns#0000ff 6\n#2500000\nr0 (\n02\ns#000000 6\n"
             "#3000000\nr255 (\n12\ns#0000ff 6\nr50 *\n14\n#3500000\nr0 (\n02\ns#000000 6\n"
             "#3900000\nr255 %\n1-\ns#ff00ff 5\n"},
    };
    const std::string vcd = path("run.vcd");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {LEDSIM_PATH, "plot"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        arguments.insert(arguments.end(), {"-o", vcd});
        ASSERT_EQ(run(arguments), 0);
        EXPECT_EQ(text_of(vcd), c.vcd);
    }
}

// A recording found bad past its first change, as the VCD is written,
// leaves no VCD, whichever of the two it is; so does a trace found bad on
// its second reading, a line past its last "shows".
TEST_F(plot, a_vcd_of_a_file_bad_past_its_start_is_not_left)
{
    const std::string good = path("good.rec");
    const std::string bad = path("bad.rec");
    const std::string vcd = path("bad.vcd");
    const std::string changes = "0 power colour #00ff00\n100 status colour #0000ff\n";
    ASSERT_TRUE(g_file_set_contents(
        good.c_str(), (RECORDING_HEADER + changes + "end 200\n").c_str(), -1, nullptr));
    const struct {
        const char *what;
        std::string text;
        std::string problem; // after "ledsim: BAD:"
    } cases[] = {
        {"no end line", RECORDING_HEADER + changes, "7: truncated: no end line"},
        {"time going back", RECORDING_HEADER + changes + "50 power colour #000000\nend 200\n",
         "7: the time goes back"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(g_file_set_contents(bad.c_str(), c.text.c_str(), -1, nullptr));
        for (const auto &pair : {std::vector<std::string>{good, bad}, {bad, good}, {bad}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(pair.size()) + " files, " +
                         pair[0]);
            std::vector<std::string> arguments = {LEDSIM_PATH, "plot"};
            arguments.insert(arguments.end(), pair.begin(), pair.end());
            arguments.insert(arguments.end(), {"-o", vcd});
            std::string error;
            EXPECT_EQ(run(arguments, &error), 2);
            EXPECT_EQ(error, "ledsim: " + bad + ":" + c.problem + "\n");
            EXPECT_FALSE(g_file_test(vcd.c_str(), G_FILE_TEST_EXISTS));
        }
    }
    const std::string trace = path("bad.trace");
    ASSERT_TRUE(g_file_set_contents(trace.c_str(),
                                    "ledsim-trace 2\n0.0 shows a:red 0/255 none by board\n"
                                    "1.0 shows a:red 255/255 none by write\n0.5 unplug a\n",
                                    -1, nullptr));
    std::string error;
    EXPECT_EQ(run({LEDSIM_PATH, "plot", trace, "-o", vcd}, &error), 2);
    EXPECT_EQ(error, "ledsim: " + trace + ":4: the time goes back, to 0.5 s after 1.000000 s\n");
    EXPECT_FALSE(g_file_test(vcd.c_str(), G_FILE_TEST_EXISTS));
}

// Two recordings of 400,000 changes each (one LED blinking, one written
// every 30 ms, for 10 minutes) as one VCD: read in one pass, a change of
// each held at a time, where both were once loaded whole (42 MB for these).
TEST_F(plot, a_vcd_of_two_long_recordings_stays_in_bounded_memory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are no measure of ledsim's";
#endif
    // Written a line at a time: the test's own memory is counted too.
    const auto write_long_run = [](const std::string &path, long long late) {
        std::ofstream out(path);
        out << RECORDING_HEADER << late << " status trigger timer\n";
        const char *const colours[] = {"#ff0000", "#00ff00", "#0000ff"};
        long long at = 0;
        for (int n = 0; n < 400000; at += 10) {
            out << at + late << " status colour " << (at / 10 % 2 ? "#000000" : "#0000ff")
                << " kernel\n";
            ++n;
            if (at % 30 == 0) {
                out << at + late << " power colour " << colours[at / 30 % 3] << "\n";
                ++n;
            }
        }
        out << "end " << at + 1000 << "\n";
        return bool(out);
    };
    const std::string expected = path("expected.rec");
    const std::string actual = path("actual.rec");
    const std::string vcd = path("long.vcd");
    ASSERT_TRUE(write_long_run(expected, 0));
    ASSERT_TRUE(write_long_run(actual, 7));
    int status = -1;
    EXPECT_LT(peak_kib_of_run({LEDSIM_PATH, "plot", expected, actual, "-o", vcd}, status),
              16 * 1024)
        << "KiB at most, for two files of 400,000 changes";
    EXPECT_EQ(status, 0);
    // Every change of both is in it: a line for each colour and its bit,
    // the bit only where it moves.
    EXPECT_GT(size_of(vcd), 8 << 20);
}

// A trace of 400,000 "shows" lines (a lamp's three channels and a lamp of
// one, each written in turn every millisecond) as a VCD: read twice,
// keeping no line, where it was once loaded whole (22 MB for this one).
TEST_F(plot, a_vcd_of_a_long_trace_stays_in_bounded_memory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are no measure of ledsim's";
#endif
    const char *const leds[] = {"power:red", "power:green", "power:blue", "lamp"};
    const std::string trace = path("long.trace");
    const std::string vcd = path("long.vcd");
    {
        std::ofstream out(trace);
        out << "ledsim-trace 2\n";
        for (const char *led : leds)
            out << "0.000000 shows " << led << " 0/255 none by board\n";
        for (int n = 1; n <= 400000; ++n) {
            char at[32];
            snprintf(at, sizeof at, "%d.%06d", n / 1000, n % 1000 * 1000);
            out << at << " shows " << leds[n % 4] << " " << n * 37 % 256 << "/255 none by write\n";
        }
        ASSERT_TRUE(out);
    }
    int status = -1;
    EXPECT_LT(peak_kib_of_run({LEDSIM_PATH, "plot", trace, "-o", vcd}, status), 16 * 1024)
        << "KiB at most, for a trace of 400,000 shows lines";
    EXPECT_EQ(status, 0);
    EXPECT_GT(size_of(vcd), 4 << 20);
}

} // namespace
