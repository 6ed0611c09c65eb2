// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Drives the LED class model with a script, one step a line, on a board of
// four LEDs (maxima 255, 1, 100 and 2^32-1) that offers every kernel
// trigger and the device trigger "network":
//   write LED FILE BYTES   (FILE by its name; in BYTES \n, \0 and \\ escape)
//   advance MS
//   activity MS
//   unplug LED
//   plug LED
// Other lines are left out. After every step it checks what must hold
// whatever was written: the step ends, the board's time never goes back
// and reaches the end of an advance, no LED shows more than its maximum,
// an unplugged LED stays dark, and a trigger's files exist exactly while
// the trigger file shows it active.
// An input whose first line is "board" is a board file on the lines after
// it instead: it is refused with "FILE:..." and no control character, or
// loaded into a board whose names a kernel takes and whose LEDs hold the
// same, before and after their starting triggers run for 5 s.
#include "common/text_escape.h"
#include "model/board_file.h"
#include "model/led_class.h"
#include "model/led_triggers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <glib/gstdio.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned long LONGEST_ADVANCE_MS = 10000;
// Board time one input may run, so that an input stays quick.
constexpr usec LONGEST_RUN = 120 * 1000 * 1000;
// A kernel timer runs at most once a tick (4 ms): each LED has two (its
// blink and its trigger's), due no sooner than the next tick when set.
constexpr usec TICK = 4000;

constexpr const char *DEVICE_TRIGGER = "network";

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "model_fuzzer: %s\n", what.c_str());
    std::abort();
}

board make_board()
{
    board b;
    b.triggers = {"timer", "heartbeat", "oneshot", "default-on", "pattern", DEVICE_TRIGGER};
    const unsigned long maxima[] = {255, 1, 100, 4294967295};
    for (unsigned long max : maxima) {
        sim_led led;
        led.name = "led" + std::to_string(b.leds.size()) + ":red";
        led.max_brightness = max;
        b.leds.push_back(led);
    }
    return b;
}

// The files each trigger adds, written out here as ledtrig-*.c declare
// them, apart from the model's own table.
const char *const TRIGGER_FILES[] = {"delay_on", "delay_off", "invert",   "shot", "pattern",
                                     "repeat",   "activate",  "duration", "state"};
std::vector<std::string> files_of(const std::string &trigger)
{
    if (trigger == "timer")
        return {"delay_on", "delay_off"};
    if (trigger == "heartbeat")
        return {"invert"};
    if (trigger == "oneshot")
        return {"delay_on", "delay_off", "invert", "shot"};
    if (trigger == "pattern")
        return {"pattern", "repeat"};
    if (trigger == "transient")
        return {"activate", "duration", "state"};
    return {};
}

std::string active_trigger(const board &b, const sim_led &led)
{
    std::string list;
    if (read_attribute(b, led, trigger_attribute, list) != 0)
        fail(led.name + ": the trigger file cannot be read");
    const size_t open = list.find('[');
    const size_t close = list.find(']', open);
    if (open == std::string::npos || close == std::string::npos ||
        list.find('[', open + 1) != std::string::npos)
        fail(led.name + ": not one active trigger in \"" + list + "\"");
    return list.substr(open + 1, close - open - 1);
}

void check_led(const board &b, const sim_led &led)
{
    if (led.brightness > led.max_brightness)
        fail(led.name + " shows " + std::to_string(led.brightness) + ", above its maximum " +
             std::to_string(led.max_brightness));
    if (!led.plugged) {
        if (led.brightness != 0)
            fail(led.name + " is unplugged and lit");
        return;
    }
    std::string text;
    if (read_attribute(b, led, brightness_attribute, text) != 0 ||
        std::strtoul(text.c_str(), nullptr, 10) > led.max_brightness)
        fail(led.name + "'s brightness reads \"" + text + "\"");
    const std::string trigger = active_trigger(b, led);
    const std::vector<std::string> expected = files_of(trigger);
    for (const char *name : TRIGGER_FILES) {
        const bool wanted = std::find(expected.begin(), expected.end(), name) != expected.end();
        if ((find_attribute(led, name) != nullptr) != wanted)
            fail(led.name + " under " + trigger + (wanted ? " lacks " : " has ") + name);
    }
    // A file of another trigger, as one held open from before, is gone.
    for (const std::string &other : b.triggers) {
        if (other == trigger)
            continue;
        for (const led_attribute &a : trigger_ops_of(other).attributes) {
            if (read_attribute(b, led, a, text) != -ENODEV)
                fail(led.name + "'s " + a.name + " of " + other + " reads while " + trigger +
                     " is active");
        }
    }
}

void check_board(const board &b, usec before)
{
    if (b.now < before)
        fail("the board's time went back from " + std::to_string(before) + " to " +
             std::to_string(b.now));
    for (const sim_led &led : b.leds)
        check_led(b, led);
}

// Moves the board's time to `until`, each timer due by then run in order:
// the one place this fuzzer drives the model's timers.
void advance_to(board &b, usec until)
{
    const usec start = b.now;
    const usec most_edges = static_cast<usec>(2 * b.leds.size()) * ((until - start) / TICK + 2);
    for (usec edges = 0;; ++edges) {
        if (edges > most_edges)
            fail("stuck: more than " + std::to_string(most_edges) + " timer runs in " +
                 std::to_string(until - start) + " us from " + std::to_string(start));
        const usec before = b.now;
        if (!run_next_timer(b, until))
            break;
        if (b.now < before || b.now > until)
            fail("a timer ran at " + std::to_string(b.now) + " in an advance from " +
                 std::to_string(before) + " to " + std::to_string(until));
    }
    if (b.now != until)
        fail("an advance to " + std::to_string(until) + " ended at " + std::to_string(b.now));
}

std::string unescaped(std::string_view text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        bytes += next == 'n' ? '\n' : next == '0' ? '\0' : next;
    }
    return bytes;
}

// The LED's file `name`, or else one of that name that another of the
// board's triggers adds (gone, as one held open from before).
const led_attribute *file_named(const board &b, const sim_led &led, std::string_view name)
{
    if (const led_attribute *present = find_attribute(led, name))
        return present;
    for (const std::string &trigger : b.triggers) {
        for (const led_attribute &a : trigger_ops_of(trigger).attributes) {
            if (name == a.name)
                return &a;
        }
    }
    return nullptr;
}

// The next word of `line` from `at`, which moves past it and one blank.
std::string_view next_word(std::string_view line, size_t &at)
{
    const size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    at = std::min(end + 1, line.size());
    return word;
}

unsigned long number(std::string_view word)
{
    return std::strtoul(std::string(word).c_str(), nullptr, 10);
}

void run_step(board &b, std::string_view line, usec &run_left)
{
    size_t at = 0;
    const std::string_view verb = next_word(line, at);
    const unsigned long argument = number(next_word(line, at));
    if (verb == "advance") {
        const usec span = static_cast<usec>(argument % (LONGEST_ADVANCE_MS + 1)) * 1000;
        if (span > run_left)
            return;
        run_left -= span;
        advance_to(b, b.now + span);
        return;
    }
    if (verb == "activity") {
        signal_activity(b, DEVICE_TRIGGER, argument);
        return;
    }
    const size_t index = argument % b.leds.size();
    sim_led &led = b.leds[index];
    const led_attribute *file = nullptr;
    if (verb == "write" && led.plugged && (file = file_named(b, led, next_word(line, at)))) {
        const std::string bytes = unescaped(line.substr(at));
        const int result = write_attribute(b, led, *file, bytes);
        if (result > static_cast<int>(bytes.size()) || result < -4095)
            fail("a write of " + std::to_string(bytes.size()) + " bytes gave " +
                 std::to_string(result));
    } else if (verb == "unplug" && led.plugged) {
        unplug_led(b, led);
    } else if (verb == "plug" && !led.plugged) {
        plug_led(b, led);
    }
}

// A board file may name a picture: the one it finds is the fuzzer's own,
// beside it, so that an input reads no other file of the machine's.
constexpr const char *PICTURE = "panel.svg";

// The fuzzer's directory, made once, with its picture in it.
const std::string &board_dir()
{
    static const std::string dir = [] {
        char *made = g_dir_make_tmp("model_fuzzer-XXXXXX", nullptr);
        const std::string path = made ? made : "";
        g_free(made);
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\"/>";
        if (path.empty() ||
            !g_file_set_contents((path + "/" + PICTURE).c_str(), svg.c_str(), -1, nullptr))
            std::abort();
        return path;
    }();
    return dir;
}

// Whether the board file names a picture other than the fuzzer's own.
bool names_another_file(const std::string &text)
{
    GKeyFile *file = g_key_file_new();
    bool other = false;
    if (g_key_file_load_from_data(file, text.c_str(), text.size(), G_KEY_FILE_KEEP_TRANSLATIONS,
                                  nullptr)) {
        char *picture = g_key_file_get_value(file, "board", "picture", nullptr);
        other = picture && strcmp(picture, PICTURE) != 0;
        g_free(picture);
    }
    g_key_file_free(file);
    return other;
}

// Text that reaches a terminal as it is: valid UTF-8 of no control
// character.
bool shows_safely(const std::string &text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return false;
    for (const char *c = text.c_str(); *c; c += g_utf8_skip[static_cast<guchar>(*c)]) {
        if (g_unichar_iscntrl(g_utf8_get_char(c)))
            return false;
    }
    return true;
}

void check_loaded(const board &b)
{
    if (b.leds.empty())
        fail("a board of no LED");
    for (const sim_led &led : b.leds) {
        if (led.name.empty() || led.name.size() > 63 ||
            led.name.find_first_of(" /") != std::string::npos || !shows_safely(led.name))
            fail("an LED named \"" + escaped(led.name) + "\"");
        if (led.max_brightness < 1 || led.max_brightness > 4294967295)
            fail(led.name + "'s max_brightness " + std::to_string(led.max_brightness));
    }
}

void check_board_file(std::string_view text)
{
    const std::string contents(text);
    if (names_another_file(contents))
        return;
    const std::string path = board_dir() + "/board.ini";
    if (!g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                             nullptr))
        std::abort();
    board b;
    std::string problem;
    if (!load_board(path.c_str(), b, problem)) {
        if (problem.rfind(path + ":", 0) != 0 || !shows_safely(problem))
            fail("a refusal \"" + escaped(problem) + "\"");
        return;
    }
    check_loaded(b);
    check_board(b, 0);
    advance_to(b, b.now + 5 * 1000 * 1000);
    check_board(b, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    if (script.substr(0, 6) == "board\n") {
        check_board_file(script.substr(6));
        return 0;
    }
    board b = make_board();
    usec run_left = LONGEST_RUN;
    for (size_t start = 0; start < script.size();) {
        const size_t end = std::min(script.find('\n', start), script.size());
        const usec before = b.now;
        run_step(b, script.substr(start, end - start), run_left);
        check_board(b, before);
        start = end + 1;
    }
    return 0;
}
