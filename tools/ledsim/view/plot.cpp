// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/plot.h"

#include "common/lamp.h"
#include "common/output_file.h"
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "timeline/trace_reader.h"
#include "view/plot_lane.h"
#include "view/vcd.h"

#include <algorithm>
#include <cairo-svg.h>
#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// The layout, in pixels.
constexpr int WIDTH = 1000;
constexpr int LEFT = 170; // lamp names
constexpr int RIGHT = 30;
constexpr int TITLE_HEIGHT = 36;
constexpr int LANE_HEIGHT = 34;
constexpr int LABEL_HEIGHT = 13; // a trigger's mark and name, above the colour
constexpr int BAND_HEIGHT = 17;
constexpr int AXIS_HEIGHT = 44;
// A row below the axis: the colours shown, most shown first, and the mark
// of an LED that differs.
constexpr int LEGEND_HEIGHT = 22;
// Below, the foot of the picture: the axis and the legend.
constexpr int FOOT_HEIGHT = AXIS_HEIGHT + LEGEND_HEIGHT;
constexpr int TICKS = 8; // about as many
// The time axis, a column of pixels for each lane's colour.
constexpr uint32_t COLUMNS = WIDTH - LEFT - RIGHT;
// The tallest picture: an image's side in cairo is at most 32767 pixels.
// An SVG is held to it too: past it the lanes are too many to read, and a
// million of them made 400 MB and took 3 GB to draw (past 2^23 pixels
// cairo's coordinates, 24.8 fixed point, end in an assertion).
constexpr size_t MAX_HEIGHT = 32767;
// The mark of an LED whose two recordings differ.
constexpr double DIFFERS_RED = 0.85;
// A lamp's name is written in lanes with a band at least this high.
constexpr int SMALLEST_NAME_BAND = 6;

// The lanes' heights: LANE_HEIGHT each, or, where that many would not fit
// in the tallest picture, as high as fits, a pixel at least, with only the
// colour band and (where it fits) the name.
struct lane_layout {
    int lane = LANE_HEIGHT;
    int label = LABEL_HEIGHT; // a trigger's mark and name; 0 in thinner lanes
    int band = BAND_HEIGHT;
};

// False where not even lanes of a pixel fit.
bool layout_of(size_t lane_count, size_t tallest, lane_layout &layout)
{
    const size_t room = tallest - TITLE_HEIGHT - FOOT_HEIGHT;
    if (lane_count * LANE_HEIGHT <= room) {
        layout = lane_layout{};
        return true;
    }
    if (lane_count > room)
        return false;
    const int lane = static_cast<int>(room / lane_count);
    // A gap of a quarter between lanes where there are pixels to spare.
    layout = {lane, 0, lane >= 4 ? lane - lane / 4 : lane};
    return true;
}

// 1, 2 or 5 times a power of ten.
double tick_step(double last_change);

// Where the time axis ends: the first tick after the last change.
double axis_end(double last_change)
{
    // A last change at 3.2 s has a step of 0.5 s, and (6 + 1) * 0.5 ends the axis at 3.5 s. One
    // exactly on a tick, at 3 s, gets 3.5 s too, so the last state has some width to be seen in.
    const double step = tick_step(last_change);
    return (std::floor(last_change / step) + 1) * step;
}

// The trace's lamps as lanes, from a second reading of it: `t` holds its
// LEDs from the first, which found where the axis ends.
bool lanes_of(const char *trace_path, const timeline &t, double last_change,
              std::vector<lane> &lanes, trigger_names &names, std::string &problem)
{
    const std::vector<lamp> lamps = lamps_of(t.leds);
    std::vector<size_t> lamp_of(t.leds.size());
    for (size_t i = 0; i < lamps.size(); ++i) {
        lanes.emplace_back(lamps[i].name, axis_end(last_change), COLUMNS);
        for (int led : lamps[i].led) {
            if (led >= 0)
                lamp_of[static_cast<size_t>(led)] = i;
        }
    }
    std::vector<level> levels(t.leds.size());
    std::vector<std::string> trigger(t.leds.size());
    timeline again;
    const auto draw_change = [&](const shown &change) {
        if (change.led >= lamp_of.size()) // written to since the first reading
            return;
        levels[change.led] = change.value;
        trigger[change.led] = again.triggers[change.trigger];
        const size_t i = lamp_of[change.led];
        lanes[i].add(static_cast<double>(change.at_us) / G_USEC_PER_SEC,
                     colour_value(lamp_colour(lamps[i], levels)),
                     names.number_of(lamp_triggers(lamps[i], trigger)));
    };
    if (!read_timeline(trace_path, again, draw_change, problem))
        return false;
    for (lane &l : lanes)
        l.finish();
    return true;
}

// A recording's LEDs named in `leds` as lanes, named with `suffix`, from a
// second reading of it (`r` holds its LEDs from the first); an LED it does
// not have stays dark.
bool add_lanes_of(const char *path, const recording &r, const std::vector<std::string> &leds,
                  const std::string &suffix, double last_change, std::vector<lane> &lanes,
                  trigger_names &names, std::string &problem)
{
    std::unordered_map<std::string, size_t> index_of;
    for (size_t i = 0; i < r.leds.size(); ++i)
        index_of.emplace(r.leds[i], i);
    std::vector<size_t> lane_of(r.leds.size(), SIZE_MAX);
    const size_t first = lanes.size();
    for (const std::string &led : leds) {
        const auto found = index_of.find(led);
        if (found != index_of.end())
            lane_of[found->second] = lanes.size();
        lanes.emplace_back(led + suffix, axis_end(last_change), COLUMNS);
        lanes.back().add(0, 0, 0);
    }
    struct state {
        uint32_t colour = 0;
        uint32_t triggers = 0;
    };
    std::vector<state> shown(r.leds.size());
    recording again;
    const auto draw_change = [&](const recorded_change &c) {
        if (c.led >= lane_of.size() || lane_of[c.led] == SIZE_MAX)
            return;
        state &s = shown[c.led];
        if (c.is_trigger)
            s.triggers = c.trigger == 0 ? 0 : names.number_of(again.triggers[c.trigger]);
        else
            s.colour = c.colour;
        lanes[lane_of[c.led]].add(static_cast<double>(c.at_ms) / 1000, s.colour, s.triggers);
    };
    if (!read_recording(path, again, draw_change, problem))
        return false;
    for (size_t i = first; i < lanes.size(); ++i)
        lanes[i].finish();
    return true;
}

double tick_step(double last_change)
{
    // For 3.2 s, raw is 0.4 and power 0.1; 0.1 and 0.2 are too small, so the step is 0.5. The
    // lower limit of 0.8 gives a run of no length a step of 0.1 s, keeping log10 off zero and the
    // axis longer than nothing.
    const double raw = std::max(last_change, 0.8) / TICKS;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw)
            return m * power;
    }
    // Reached when raw is above 5 * power: 5.6 s gives 0.7, and the step becomes 1.
    return 10 * power;
}

class picture {
public:
    picture(cairo_t *cr, double end, const lane_layout &layout, const trigger_names &names)
        : cr_(cr), end_(end), layout_(layout), names_(names)
    {
    }

    // Time 0 lands at 170 and `end_` at 970.
    double x(double seconds) const
    {
        return LEFT + seconds / end_ * (WIDTH - LEFT - RIGHT);
    }

    // `y` is the baseline of the text, not its top.
    void text(double x, double y, double size, const std::string &s)
    {
        cairo_set_font_size(cr_, size);
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, s.c_str());
    }

    void grey(double value)
    {
        cairo_set_source_rgb(cr_, value, value, value);
    }

    void axis(double step, int lane_count)
    {
        const double bottom = TITLE_HEIGHT + lane_count * layout_.lane;
        const int decimals = step < 1 ? static_cast<int>(std::ceil(-std::log10(step))) : 0;
        // One tick more than tick_step's about TICKS, whatever rounding does.
        const int ticks = static_cast<int>(std::lround(end_ / step));
        for (int k = 0; k <= ticks; ++k) {
            const double at = x(k * step);
            grey(0.87);
            cairo_rectangle(cr_, at - 0.5, TITLE_HEIGHT, 1, bottom - TITLE_HEIGHT + 6);
            cairo_fill(cr_);
            char label[32];
            snprintf(label, sizeof label, "%.*f", decimals, k * step);
            grey(0.2);
            cairo_text_extents_t extents;
            cairo_set_font_size(cr_, 11);
            cairo_text_extents(cr_, label, &extents);
            text(at - extents.width / 2, bottom + 20, 11, label);
        }
        grey(0.2);
        cairo_rectangle(cr_, LEFT, bottom + 5, WIDTH - LEFT - RIGHT, 1);
        cairo_fill(cr_);
        text(WIDTH - RIGHT - 46, bottom + 36, 11, "seconds");
    }

    void draw(const lane &l, int index)
    {
        const double top = TITLE_HEIGHT + index * layout_.lane;
        const double band = top + layout_.label;
        if (l.differs) {
            cairo_set_source_rgb(cr_, DIFFERS_RED, 0.1, 0.1);
            cairo_rectangle(cr_, 0, top, 4, layout_.lane);
            cairo_fill(cr_);
        }
        if (layout_.band >= SMALLEST_NAME_BAND) {
            if (l.differs)
                cairo_set_source_rgb(cr_, DIFFERS_RED, 0.1, 0.1);
            else
                grey(0.13);
            name(l.name(), band + layout_.band - std::max(1, layout_.band / 4),
                 std::min(12, layout_.band));
        }
        draw_band(l, band);
        if (layout_.label > 0)
            draw_trigger_spans(l, band);
    }

    // The colours shown, most shown first, as many as the row holds; then
    // the marks of a busy column and of an LED that differs, where there
    // are such.
    void legend(const std::vector<lane> &lanes, int lane_count)
    {
        std::map<uint32_t, uint32_t> columns_shown;
        bool busy = false;
        bool differs = false;
        for (const lane &l : lanes) {
            differs = differs || l.differs;
            const std::vector<lane::run> &runs = l.runs();
            for (size_t k = 0; k < runs.size(); ++k) {
                busy = busy || runs[k].busy;
                columns_shown[runs[k].colour] += run_end(l, k) - runs[k].first;
            }
        }
        std::vector<std::pair<uint32_t, uint32_t>> by_time;
        for (const auto &[colour, columns] : columns_shown)
            by_time.emplace_back(UINT32_MAX - columns, colour);
        std::sort(by_time.begin(), by_time.end());
        const double y = TITLE_HEIGHT + lane_count * layout_.lane + AXIS_HEIGHT;
        const double marks =
            (busy ? mark_width(BUSY_TEXT) : 0) + (differs ? mark_width(DIFFERS_TEXT) : 0);
        double at = 8;
        const double last = WIDTH - RIGHT - std::max(150.0, marks);
        size_t drawn = 0;
        for (; drawn < by_time.size() && at < last; ++drawn)
            at = swatch(at, y, by_time[drawn].second);
        if (drawn < by_time.size()) {
            const std::string more = "and " + std::to_string(by_time.size() - drawn) + " more";
            text(at, y + 13, 10, more);
            at += text_width(more, 10) + 14;
        }
        if (busy) {
            // A busy column's colour is drawn half high.
            grey(0.4);
            cairo_rectangle(cr_, at, y + 3, 12, 12);
            cairo_fill(cr_);
            cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_rectangle(cr_, at + 1, y + 4, 10, 10);
            cairo_fill(cr_);
            grey(0.7);
            cairo_rectangle(cr_, at + 1, y + 4, 10, 5);
            cairo_fill(cr_);
            grey(0.13);
            text(at + 16, y + 13, 10, BUSY_TEXT);
            at += mark_width(BUSY_TEXT);
        }
        if (differs) {
            cairo_set_source_rgb(cr_, DIFFERS_RED, 0.1, 0.1);
            cairo_rectangle(cr_, at, y + 2, 4, 14);
            cairo_fill(cr_);
            text(at + 8, y + 13, 10, DIFFERS_TEXT);
        }
    }

private:
    static constexpr const char *BUSY_TEXT = "half high: blinking faster than the picture shows";
    static constexpr const char *DIFFERS_TEXT = "differs (ledsim diff, default tolerances)";

    double text_width(const std::string &s, double size)
    {
        cairo_text_extents_t extents;
        cairo_set_font_size(cr_, size);
        cairo_text_extents(cr_, s.c_str(), &extents);
        return extents.x_advance;
    }

    // A mark of the legend: its swatch, its text and the room after it.
    double mark_width(const char *s)
    {
        return 16 + text_width(s, 10) + 14;
    }

    // A colour's swatch and name in the legend at `at`; where the next
    // begins.
    double swatch(double at, double y, uint32_t colour)
    {
        // Outlined, so that off shows on the white.
        grey(0.4);
        cairo_rectangle(cr_, at, y + 3, 12, 12);
        cairo_fill(cr_);
        set_colour(colour);
        cairo_rectangle(cr_, at + 1, y + 4, 10, 10);
        cairo_fill(cr_);
        grey(0.13);
        const std::string label = colour_label({static_cast<unsigned char>(colour >> 16),
                                                static_cast<unsigned char>(colour >> 8),
                                                static_cast<unsigned char>(colour)});
        text(at + 16, y + 13, 10, label);
        return at + 16 + text_width(label, 10) + 14;
    }

    void set_colour(uint32_t colour)
    {
        cairo_set_source_rgb(cr_, (colour >> 16) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                             (colour & 0xff) / 255.0);
    }

    // A lamp's name in the margin: smaller where it is long, and never into
    // the lanes.
    void name(const std::string &s, double y, int size)
    {
        const double room = LEFT - 14;
        double fitted = size;
        while (fitted > 7 && text_width(s, fitted) > room)
            fitted -= 0.5;
        cairo_save(cr_);
        cairo_rectangle(cr_, 0, y - fitted - 2, LEFT - 6, fitted + 6);
        cairo_clip(cr_);
        text(8, y, fitted, s);
        cairo_restore(cr_);
    }

    // The column after run k of `l`.
    static uint32_t run_end(const lane &l, size_t k)
    {
        return k + 1 < l.runs().size() ? l.runs()[k + 1].first : l.columns();
    }

    // Dark under the whole lane, then each lit colour as one path, a busy
    // column's half high: a command a colour rather than a span keeps the
    // SVG, and what cairo records to write it, small on a picture of many
    // lanes.
    void draw_band(const lane &l, double band)
    {
        const std::vector<lane::run> &runs = l.runs();
        if (runs.empty())
            return;
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_rectangle(cr_, LEFT + runs.front().first, band, l.columns() - runs.front().first,
                        layout_.band);
        cairo_fill(cr_);
        std::map<uint32_t, std::vector<size_t>> runs_by_colour;
        for (size_t k = 0; k < runs.size(); ++k) {
            if (runs[k].colour != 0)
                runs_by_colour[runs[k].colour].push_back(k);
        }
        const int half = layout_.band - layout_.band / 2;
        for (const auto &[colour, lit] : runs_by_colour) {
            set_colour(colour);
            for (const size_t k : lit)
                cairo_rectangle(cr_, LEFT + runs[k].first, band, run_end(l, k) - runs[k].first,
                                runs[k].busy ? half : layout_.band);
            cairo_fill(cr_);
        }
    }

    // From each change of the lamp's triggers to the next, each named in
    // full; a name that would run into the one before it is left to the
    // span's mark.
    void draw_trigger_spans(const lane &l, double band)
    {
        const std::vector<lane::run> &runs = l.runs();
        double free_from = 0; // where the last name drawn ends
        for (size_t k = 0; k < runs.size();) {
            size_t next = k + 1;
            while (next < runs.size() && runs[next].triggers == runs[k].triggers)
                ++next;
            const double from = LEFT + runs[k].first;
            const double to = LEFT + run_end(l, next - 1);
            const std::string &triggers = names_[runs[k].triggers];
            if (!triggers.empty()) {
                grey(0.33);
                cairo_rectangle(cr_, from, band - 3, to - from, 2);
                cairo_fill(cr_);
                const double width = text_width(triggers, 10);
                if (from + 2 >= free_from && from + 2 + width <= WIDTH) {
                    text(from + 2, band - 5, 10, triggers);
                    free_from = from + 2 + width + 6;
                }
            }
            k = next;
        }
    }

    cairo_t *cr_;
    double end_;
    lane_layout layout_;
    const trigger_names &names_;
};

void draw(cairo_t *cr, const std::vector<lane> &lanes, const trigger_names &names,
          const lane_layout &layout, double last_change, const char *title)
{
    const double step = tick_step(last_change);
    const double end = axis_end(last_change);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    picture p(cr, end, layout, names);
    p.grey(0.13);
    p.text(8, 22, 14, std::string(title) + ": what each LED showed");
    p.axis(step, static_cast<int>(lanes.size()));
    for (size_t i = 0; i < lanes.size(); ++i)
        p.draw(lanes[i], static_cast<int>(i));
    p.legend(lanes, static_cast<int>(lanes.size()));
}

} // namespace

namespace {

// Called before anything is read, so a bad name fails at once. Upper-case endings are refused.
bool picture_name_usable(const char *picture_path)
{
    if (g_str_has_suffix(picture_path, ".svg") || g_str_has_suffix(picture_path, ".png") ||
        g_str_has_suffix(picture_path, ".vcd"))
        return true;
    fprintf(stderr, "ledsim: %s: the picture's name must end in .svg, .png or .vcd\n",
            picture_path);
    return false;
}

cairo_status_t write_to(void *file, const unsigned char *data, unsigned int length)
{
    return fwrite(data, 1, length, static_cast<FILE *>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

int draw_picture(const std::vector<lane> &lanes, const trigger_names &names, double last_change,
                 const std::string &title, const char *picture_path)
{
    const bool svg = g_str_has_suffix(picture_path, ".svg");
    lane_layout layout;
    if (!layout_of(lanes.size(), MAX_HEIGHT, layout)) {
        fprintf(stderr,
                "ledsim: %s: %zu lanes do not fit in a picture, even of a pixel each (%zu "
                "at most); a .vcd takes any number of LEDs\n",
                picture_path, lanes.size(), MAX_HEIGHT - TITLE_HEIGHT - FOOT_HEIGHT);
        return 1;
    }
    output_file picture;
    std::string problem;
    if (!picture.open(picture_path, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    const int height = TITLE_HEIGHT + static_cast<int>(lanes.size()) * layout.lane + FOOT_HEIGHT;
    cairo_surface_t *surface =
        svg ? cairo_svg_surface_create_for_stream(write_to, picture.stream(), WIDTH, height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, height);
    // Pixels, as in the PNG, rather than cairo's points.
    if (svg)
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t *cr = cairo_create(surface);
    draw(cr, lanes, names, layout, last_change, title.c_str());
    cairo_destroy(cr);
    cairo_status_t status =
        svg ? CAIRO_STATUS_SUCCESS
            : cairo_surface_write_to_png_stream(surface, write_to, picture.stream());
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // cairo and fontconfig keep their fonts for the process's life: given
    // back, a leak checker sees nothing left.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "ledsim: cannot write %s: %s\n", picture_path,
                status == CAIRO_STATUS_WRITE_ERROR ? strerror(errno)
                                                   : cairo_status_to_string(status));
        return 1;
    }
    if (!picture.publish(problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

// The LEDs whose two recordings ledsim diff finds different at its
// default tolerances, read as it reads them, in one pass.
bool differing_leds(const char *expected_path, const char *actual_path,
                    std::set<std::string> &differing, std::string &problem)
{
    recording expected, actual;
    recording_reader expected_file(expected_path, expected);
    recording_reader actual_file(actual_path, actual);
    std::vector<led_difference> report;
    if (!expected_file.header(problem) || !actual_file.header(problem) ||
        !diff_recording_files(expected_file, expected, actual_file, actual, {}, report, problem))
        return false;
    for (const led_difference &d : report)
        differing.insert(d.led);
    return true;
}

std::string base_name(const char *path)
{
    char *name = g_path_get_basename(path);
    std::string text = name;
    g_free(name);
    return text;
}

} // namespace

int plot_trace(const char *trace_path, const char *picture_path)
{
    if (!picture_name_usable(picture_path))
        return 2;
    if (g_str_has_suffix(picture_path, ".vcd"))
        return write_trace_vcd(trace_path, picture_path);
    timeline t;
    std::string problem;
    // Read twice, keeping no change: first for where the axis ends (the
    // changes are in time order), then to draw them.
    long long last_us = 0;
    const bool read = read_timeline(
        trace_path, t, [&last_us](const shown &change) { last_us = change.at_us; }, problem);
    const double last_change = static_cast<double>(last_us) / G_USEC_PER_SEC;
    std::vector<lane> lanes;
    trigger_names names;
    if (!read || !lanes_of(trace_path, t, last_change, lanes, names, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 2;
    }
    return draw_picture(lanes, names, last_change, base_name(trace_path), picture_path);
}

int plot_recordings(const std::vector<const char *> &paths, const char *picture_path)
{
    if (!picture_name_usable(picture_path))
        return 2;
    if (g_str_has_suffix(picture_path, ".vcd"))
        return write_recordings_vcd(paths, picture_path);
    std::vector<recording> recordings(paths.size());
    std::string problem;
    long long end_ms = 0;
    // A picture reads each recording twice, keeping no change, as a trace
    // (and two once more, as diff reads them, to mark the LEDs that differ).
    const auto keep_none = [](const recorded_change &) {};
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!read_recording(paths[i], recordings[i], keep_none, problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return 2;
        }
        end_ms = std::max(end_ms, recordings[i].end_ms);
    }
    const double last_change = static_cast<double>(end_ms) / 1000;
    // Two recordings: each LED's lanes one above the other, to be compared.
    const char *const labels[] = {" (expected)", " (actual)"};
    std::vector<lane> lanes;
    trigger_names names;
    for (size_t i = 0; i < recordings.size(); ++i) {
        if (!add_lanes_of(paths[i], recordings[i], recordings[0].leds,
                          paths.size() > 1 ? labels[i] : "", last_change, lanes, names, problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return 2;
        }
    }
    if (paths.size() > 1) {
        // LED by LED, expected above actual, marked where they differ.
        std::set<std::string> differing;
        if (!differing_leds(paths[0], paths[1], differing, problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return 2;
        }
        std::vector<lane> interleaved;
        const size_t count = recordings[0].leds.size();
        for (size_t led = 0; led < count; ++led) {
            const bool differs = differing.count(recordings[0].leds[led]) > 0;
            interleaved.push_back(std::move(lanes[led]));
            interleaved.push_back(std::move(lanes[count + led]));
            interleaved[interleaved.size() - 2].differs = differs;
            interleaved.back().differs = differs;
        }
        lanes = std::move(interleaved);
    }
    std::string title = base_name(paths[0]);
    if (paths.size() > 1)
        title += " and " + base_name(paths[1]);
    return draw_picture(lanes, names, last_change, title, picture_path);
}
