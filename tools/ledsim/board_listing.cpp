// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "board_listing.h"

#include "common/json_text.h"
#include "common/lamp.h"
#include "common/text_escape.h"

#include <algorithm>

namespace {

// Indexed by the same channel number as a lamp's `led` array, so the order must match it: led[1]
// is the green one.
const char *const CHANNEL_NAMES[CHANNEL_MAX] = {"red", "green", "blue"};

struct channel_row {
    // `colour` is empty for a lamp of one kernel LED; the table prints that as "-", the JSON as
    // null.
    std::string lamp, colour;
    // Points into the board's own `leds`, so rows are good only while that board lives and its
    // vector is unchanged.
    const sim_led *led;
};

// Every kernel LED under its lamp, in the lamps' order; a lamp of one
// kernel LED not named for a colour has no colour.
std::vector<channel_row> rows_of(const board &b)
{
    // Filled in the order of b.leds, because the numbers that lamps_of gives back are positions in
    // this list and are used below to index b.leds.
    std::vector<std::string> names;
    for (const sim_led &led : b.leds)
        names.push_back(led.name);
    std::vector<channel_row> rows;
    for (const lamp &l : lamps_of(names)) {
        for (size_t c = 0; c < CHANNEL_MAX; ++c) {
            // A negative entry means the lamp has no kernel LED for that channel. With led = {4,
            // -1, 5} the lamp gets two rows: red for b.leds[4] and blue for b.leds[5].
            if (l.led[c] < 0)
                continue;
            rows.push_back(
                {l.name, l.single ? "" : CHANNEL_NAMES[c], &b.leds[static_cast<size_t>(l.led[c])]});
            // The first entry found is the whole of a single lamp, so it gets one row whatever its
            // other entries hold.
            if (l.single)
                break;
        }
    }
    return rows;
}

// Keeps two cases apart: "-" for an LED without trigger files, "none" for one that has them but
// starts with no trigger active.
std::string trigger_of(const sim_led &led)
{
    return !led.has_trigger ? "-" : led.start_trigger.empty() ? "none" : led.start_trigger;
}

void add_text(JsonBuilder *b, const char *name, const std::string &value)
{
    json_builder_set_member_name(b, name);
    json_builder_add_string_value(b, valid_utf8(value).c_str());
}

// json-glib's integers are signed 64-bit, hence the cast; values up to 2^63 - 1 pass unchanged.
void add_number(JsonBuilder *b, const char *name, unsigned long value)
{
    json_builder_set_member_name(b, name);
    json_builder_add_int_value(b, static_cast<gint64>(value));
}

void add_triggers(JsonBuilder *b, const board &board)
{
    json_builder_set_member_name(b, "triggers");
    json_builder_begin_array(b);
    for (const std::string &trigger : board.triggers)
        json_builder_add_string_value(b, valid_utf8(trigger).c_str());
    json_builder_end_array(b);
}

// Adds one object to the array that the caller has open.
void add_channel(JsonBuilder *b, const channel_row &row)
{
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "colour");
    if (row.colour.empty())
        json_builder_add_null_value(b);
    else
        json_builder_add_string_value(b, row.colour.c_str());
    add_text(b, "kernel_led", row.led->name);
    add_number(b, "max_brightness", row.led->max_brightness);
    add_number(b, "brightness", row.led->start_brightness);
    json_builder_set_member_name(b, "trigger");
    // Tested here rather than left to trigger_of, whose "-" is meant for the table; JSON says null
    // instead.
    if (row.led->has_trigger)
        json_builder_add_string_value(b, valid_utf8(trigger_of(*row.led)).c_str());
    else
        json_builder_add_null_value(b);
    json_builder_end_object(b);
}

} // namespace

std::string leds_text(const board &b)
{
    const std::vector<channel_row> rows = rows_of(b);
    std::vector<std::vector<std::string>> table = {
        {"LED", "CHANNEL", "KERNEL LED", "MAX", "BRIGHTNESS", "TRIGGER"}};
    for (const channel_row &row : rows)
        table.push_back({row.lamp, row.colour.empty() ? "-" : row.colour, row.led->name,
                         std::to_string(row.led->max_brightness),
                         std::to_string(row.led->start_brightness), trigger_of(*row.led)});
    // One width for each heading. Every row must have as many cells as the heading line, or the
    // index below would run past the end. The headings are measured too, so a column is never
    // narrower than its title.
    std::vector<size_t> width(table[0].size(), 0);
    for (const auto &line : table)
        for (size_t i = 0; i < line.size(); ++i)
            width[i] = std::max(width[i], line[i].size());
    std::string text;
    for (const auto &line : table) {
        std::string shown;
        // Cells are padded to the column's width plus two blanks: CHANNEL is 7 wide, so "red" gets
        // 7 + 2 - 3 = 6 blanks. The last cell gets none, which keeps lines free of trailing
        // blanks.
        for (size_t i = 0; i < line.size(); ++i)
            shown += i + 1 < line.size() ? line[i] + std::string(width[i] + 2 - line[i].size(), ' ')
                                         : line[i];
        // The newline is added after escaping, so that it stays a real line end while one inside a
        // name does not.
        text += escaped(shown) + "\n";
    }
    text += "Triggers besides none:";
    for (const std::string &trigger : b.triggers)
        text += " " + escaped(trigger);
    return text + "\n";
}

std::string leds_json(const std::string &path, const board &b)
{
    const json_builder_ptr builder(json_builder_new());
    JsonBuilder *j = builder.get();
    json_builder_begin_object(j);
    add_text(j, "board", path);
    add_triggers(j, b);
    json_builder_set_member_name(j, "leds");
    json_builder_begin_array(j);
    const std::vector<channel_row> rows = rows_of(b);
    // Builds the nesting from flat rows, relying on rows_of to keep a lamp's rows next to each
    // other. A lamp is opened at its first row and closed at its last: for the lamps A, A, B it
    // opens at rows 0 and 2 and closes at rows 1 and 2.
    for (size_t i = 0; i < rows.size(); ++i) {
        // The test for row 0 must come first, since it keeps rows[i - 1] in range; the closing
        // test below guards rows[i + 1] the same way.
        if (i == 0 || rows[i].lamp != rows[i - 1].lamp) {
            json_builder_begin_object(j);
            add_text(j, "name", rows[i].lamp);
            json_builder_set_member_name(j, "channels");
            json_builder_begin_array(j);
        }
        add_channel(j, rows[i]);
        if (i + 1 == rows.size() || rows[i + 1].lamp != rows[i].lamp) {
            json_builder_end_array(j);
            json_builder_end_object(j);
        }
    }
    json_builder_end_array(j);
    json_builder_end_object(j);
    return json_text(j) + "\n";
}

// `b` alone decides the outcome: when it is set, `problem` is ignored.
std::string check_json(const std::string &path, const board *b, const std::string &problem)
{
    const json_builder_ptr builder(json_builder_new());
    JsonBuilder *j = builder.get();
    json_builder_begin_object(j);
    add_text(j, "board", path);
    json_builder_set_member_name(j, "valid");
    json_builder_add_boolean_value(j, b != nullptr);
    if (b) {
        // Counts kernel LEDs, while "lamps" counts what they form together: three channels of one
        // lamp are 3 here and 1 there.
        add_number(j, "kernel_leds", b->leds.size());
        std::vector<std::string> names;
        for (const sim_led &led : b->leds)
            names.push_back(led.name);
        add_number(j, "lamps", lamps_of(names).size());
        add_triggers(j, *b);
    } else {
        add_text(j, "problem", problem);
    }
    json_builder_end_object(j);
    return json_text(j) + "\n";
}
