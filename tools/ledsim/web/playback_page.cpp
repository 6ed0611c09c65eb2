// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/playback_page.h"

#include "common/json_text.h"
#include "common/lamp.h"
#include "common/output_file.h"
#include "model/board_file.h"
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "web/page_assets.h"
#include "web/panel_json.h"

#include <cstdio>
#include <glib.h>
#include <regex>
#include <string>

namespace {

// Hands `status` back so that a caller can report and leave in one statement, `return
// fail(problem)`.
int fail(const std::string &problem, int status = 1)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return status;
}

// The board the recordings were made on, named or found beside the first.
bool panel_of(const recording &r, const char *board_path, panel_layout &panel, std::string &problem)
{
    // A board given by `board_path` has to load, but one merely looked for may be absent: that
    // returns true with `panel` left as the caller passed it. A file that is there but does not
    // load, or does not match, fails in both cases.
    std::string path;
    if (board_path) {
        path = board_path;
    } else {
        // A recording at "runs/a.rec" that names board "b" leads to "runs/b"; for a bare "a.rec"
        // the directory is ".", so the path is still well formed.
        gchar *dir = g_path_get_dirname(r.path.c_str());
        path = std::string(dir) + "/" + r.board;
        g_free(dir);
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return true;
    }
    board b;
    if (!load_board(path.c_str(), b, problem))
        return false;
    // A recording's `leds` are compared with lamp names, not with the board's own LED names, so
    // the board's names go through lamps_of() first.
    std::vector<std::string> names;
    for (const sim_led &led : b.leds)
        names.push_back(led.name);
    std::vector<std::string> lamps;
    for (const lamp &l : lamps_of(names))
        lamps.push_back(l.name);
    // Vectors are equal only with the same names in the same order, so a board whose lamps were
    // merely reordered is refused as well.
    if (lamps != r.leds) {
        problem = path + " is not the board " + r.path + " was recorded on: its LEDs differ";
        return false;
    }
    // `panel` is written only here, after every check, so a failure leaves it untouched. `b` is
    // about to go, so its layout is moved out instead of copied.
    panel = std::move(b.panel);
    return true;
}

// Adds one complete object to the array the caller has open; changes refer to LEDs and triggers by
// number, and the two name lists stand beside them.
void add_recording(JsonBuilder *builder, const recording &r)
{
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "path");
    json_builder_add_string_value(builder, r.path.c_str());
    json_builder_set_member_name(builder, "end");
    json_builder_add_int_value(builder, r.end_ms);
    json_builder_set_member_name(builder, "lamps");
    json_builder_begin_array(builder);
    for (const std::string &name : r.leds)
        json_builder_add_string_value(builder, name.c_str());
    json_builder_end_array(builder);
    json_builder_set_member_name(builder, "triggers");
    json_builder_begin_array(builder);
    for (const std::string &name : r.triggers)
        json_builder_add_string_value(builder, name.c_str());
    json_builder_end_array(builder);
    // Four numbers a change, flat: millions of changes stay a few bytes each.
    json_builder_set_member_name(builder, "changes");
    json_builder_begin_array(builder);
    for (const recorded_change &c : r.changes) {
        json_builder_add_int_value(builder, c.at_ms);
        json_builder_add_int_value(builder, c.led);
        // The third number tells how to read the fourth. At 500 ms, LED 2 taking trigger 1 gives
        // 500, 2, 1, 1; the same LED taking colour 0xff0000 gives 500, 2, 0, 16711680.
        json_builder_add_int_value(builder, c.is_trigger);
        json_builder_add_int_value(builder, c.is_trigger ? c.trigger : c.colour);
    }
    json_builder_end_array(builder);
    json_builder_end_object(builder);
}

// Each difference with its LED (empty for the end) and where on the time
// line it is marked:
// the first time it names ("0.500 s"), the earliest point the two differ
// by the report's own words.
void add_differences(JsonBuilder *builder, const std::vector<led_difference> &report)
{
    // Built once and kept, since compiling a regex is costly. Exactly three decimals are asked
    // for, so the second group is a whole number of milliseconds.
    static const std::regex time_named("([0-9]+)\\.([0-9]{3}) s");
    json_builder_set_member_name(builder, "differences");
    json_builder_begin_array(builder);
    for (const led_difference &d : report) {
        const std::string &text = d.text;
        json_builder_begin_object(builder);
        json_builder_set_member_name(builder, "lamp");
        json_builder_add_string_value(builder, d.led.c_str());
        json_builder_set_member_name(builder, "at");
        // The match holds iterators into `text`, which refers to the report's own string and so
        // outlives it.
        std::smatch time;
        // Only the first time in the text counts. "12.050 s" gives 12 * 1000 + 50 = 12050 ms; the
        // leading zero does no harm, as stoll reads base 10. A text that names no time gets null,
        // so it has no mark.
        if (std::regex_search(text, time, time_named))
            json_builder_add_int_value(builder, std::stoll(time[1]) * 1000 + std::stoll(time[2]));
        else
            json_builder_add_null_value(builder);
        json_builder_set_member_name(builder, "text");
        json_builder_add_string_value(builder, text.c_str());
        json_builder_end_object(builder);
    }
    json_builder_end_array(builder);
}

} // namespace

// Reading, checking and building all come before the one write at the end, so a bad recording or
// board is reported before the page file is touched.
int write_playback_page(const std::vector<const char *> &recording_paths, const char *board_path,
                        const char *page_path)
{
    // Sized once and never grown, so that references into it, such as `first` below, stay valid.
    std::vector<recording> recordings(recording_paths.size());
    std::string problem;
    for (size_t i = 0; i < recordings.size(); ++i) {
        if (!read_recording(recording_paths[i], recordings[i], problem))
            return fail(problem);
    }
    // There must be at least one recording: front() of an empty vector is undefined.
    const recording &first = recordings.front();
    // One panel, taken from the first recording, serves both, so the board's name and the LED
    // list, order included, must agree. This is the one failure that returns 2 rather than 1.
    if (recordings.size() == 2 &&
        (first.board != recordings[1].board || first.leds != recordings[1].leds))
        return fail(first.path + " and " + recordings[1].path +
                        " are recordings of different boards (" + first.board + " and " +
                        recordings[1].board + ")",
                    2);
    // Stays as constructed when no board file lies beside the recording; add_panel() then finds no
    // places in it and writes the lamps by name alone.
    panel_layout panel;
    if (!panel_of(first, board_path, panel, problem))
        return fail(problem);

    JsonBuilder *builder = json_builder_new();
    json_builder_begin_object(builder);
    add_panel(builder, first.board, panel, first.leds);
    json_builder_set_member_name(builder, "recordings");
    json_builder_begin_array(builder);
    for (const recording &r : recordings)
        add_recording(builder, r);
    json_builder_end_array(builder);
    // "differences" is present only with two recordings. The order of the arguments matters: the
    // first is the expected one, the second the actual.
    if (recordings.size() == 2)
        add_differences(builder, diff_recordings(first, recordings[1], diff_options{}));
    json_builder_end_object(builder);
    // The text is taken into a string of its own while the builder is still alive; only then is
    // the builder released.
    const std::string data = json_text(builder);
    g_object_unref(builder);

    std::string page;
    // The || stops at the first failure, so nothing is written when an asset cannot be read, and
    // `problem` tells of the step that failed.
    if (!make_page(page_kind::playback, data, page, problem) ||
        !write_output_file(page_path, page, problem))
        return fail(problem);
    return 0;
}
