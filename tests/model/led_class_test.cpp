// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The LED class model on its own virtual time, without FUSE or threads.
// Each case runs a script of writes, reads, activity and plugging on a
// fresh board and compares every edge the LED showed with what the
// kernel's led-core, led-class, led-triggers and ledtrig-* (6.1) show:
// timers tick every 4 ms and round each delay up to whole ticks, and a
// timer started "now" runs on the next tick.
#include "common/lamp.h"
#include "model/led_class.h"
#include "model/led_triggers.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// make_board lists this name as a trigger, the cases write it to the trigger file, and activity
// steps pass it to signal_activity, so all three have to use the same text.
constexpr const char *DEVICE_TRIGGER = "network";

// A board of LEDs named `names`, each of maximum `max` and showing `start`
// when plugged, offering the kernel's triggers and one device trigger.
board make_board(const std::vector<std::string> &names = {"led:red"}, unsigned long max = 255,
                 unsigned long start = 0)
{
    board b;
    b.triggers = {"timer", "heartbeat", "oneshot", "default-on", "pattern", DEVICE_TRIGGER};
    for (const std::string &name : names) {
        sim_led led;
        led.name = name;
        led.max_brightness = max;
        // Both are set because the LEDs go straight into the vector without plug_led: the LED
        // shows `start` from the first step on, not only after a replug.
        led.start_brightness = led.brightness = start;
        b.leds.push_back(led);
    }
    return b;
}

// Far more edges than any case makes: a board that makes more is stuck.
constexpr int MOST_EDGES_PER_ADVANCE = 10000;

// Moves the board's time to `until`, running every timer due by then in
// order and calling `edge` after each. The one place this test drives the
// model's timers.
void advance_to(board &b, usec until, const std::function<void()> &edge)
{
    // Each round runs one timer, so the bound turns a timer that keeps rearming without moving
    // time on into a failed test instead of a hang.
    for (int edges = 0; edges < MOST_EDGES_PER_ADVANCE; ++edges) {
        // False means that nothing more is due by `until`. The cases rely on the board's time then
        // standing at `until`: activity signalled after after(100) lights the LED at +104, the
        // tick after +100.
        if (!run_next_timer(b, until))
            return;
        edge();
    }
    // FAIL returns from this function only, which is why it has to return void; the case's
    // remaining steps still run, and their mismatches are reported too.
    FAIL() << "more than " << MOST_EDGES_PER_ADVANCE << " edges before " << until << " us";
}

// Gives -EINVAL as "-EINVAL" and a byte count of 3 as "3", so a failed comparison shows the errno
// by name, and a read's expected text can name an error in the same form.
std::string error_name(int result)
{
    return result < 0 ? std::string("-") + strerrorname_np(-result) : std::to_string(result);
}

// One step of a case, on the board's first LED.
struct step {
    // STEP_NAMES is indexed by this value, so the two lists must keep the same order. The helpers
    // below fill the struct by position, so its fields must keep their order as well.
    enum { write, read, active, advance, activity, unplug, plug } kind;
    std::string file = "brightness";
    std::string bytes;    // written; for a read, the text expected or "-ERRNAME"
    int result = 0;       // of a write
    unsigned long ms = 0; // advanced, or the blink of activity
};

// Expects the whole write to be taken: the result is the number of bytes, any newline or NUL among
// them included.
step put(const std::string &file, const std::string &bytes)
{
    return {step::write, file, bytes, static_cast<int>(bytes.size()), 0};
}
// `error` is the exact result expected, normally a negative errno such as -EINVAL. The 0 used with
// an empty brightness write is simply its length.
step put(const std::string &file, const std::string &bytes, int error)
{
    return {step::write, file, bytes, error, 0};
}
// The text is compared whole, so a number needs its closing newline, as in "500\n".
step reads(const std::string &file, const std::string &text)
{
    return {step::read, file, text, 0, 0};
}
// The trigger in brackets in the trigger file.
step active(const std::string &trigger)
{
    return {step::active, "trigger", trigger, 0, 0};
}
// Relative to where the steps before left the time: after(100) and then after(200) ends at +300.
step after(unsigned long ms)
{
    return {step::advance, "brightness", "", 0, ms};
}
step activity(unsigned long ms)
{
    return {step::activity, "brightness", "", 0, ms};
}
step unplug()
{
    return {step::unplug, "brightness", "", 0, 0};
}
step plug()
{
    return {step::plug, "brightness", "", 0, 0};
}

// A write or read of the file of that name, as a shell makes it: -ENOENT
// when the LED's directory holds none.
int write_file(board &b, sim_led &led, const std::string &name, const std::string &bytes)
{
    // Looked up anew for each access, so a step meets the files the LED has at that moment and not
    // those it had when the case began.
    const led_attribute *file = find_attribute(led, name);
    return file ? write_attribute(b, led, *file, bytes) : -ENOENT;
}
int read_file(const board &b, const sim_led &led, const std::string &name, std::string &text)
{
    const led_attribute *file = find_attribute(led, name);
    return file ? read_attribute(b, led, *file, text) : -ENOENT;
}

// Used only in the failure trace, in the order of step's enum.
const char *const STEP_NAMES[] = {"write",    "read",   "active", "advance",
                                  "activity", "unplug", "plug"};

struct scenario {
    const char *name;
    board start;
    std::vector<step> steps;
    lines shown; // "+MS BRIGHTNESS" for every change of what the LED shows
};

// For "none [timer] oneshot" the brackets are at 5 and 11, which gives the 5 characters from 6,
// "timer". Text without an opening bracket, or with a closing one ahead of it, gives an empty
// string.
std::string bracketed(const std::string &list)
{
    const size_t open = list.find('[');
    const size_t close = list.find(']');
    return open == std::string::npos || close < open ? "" : list.substr(open + 1, close - open - 1);
}

// Runs the case's steps on its board and gives the edges the LED showed.
lines run(const scenario &c)
{
    // A copy, so that the steps leave the scenario's own board as it was described.
    board b = c.start;
    // Used until the last step, across unplug and plug, so the LED must keep its place in b.leds
    // throughout.
    sim_led &led = b.leds.front();
    lines shown;
    // The starting brightness is not an edge: a board that starts at 9 first shows "+0 0", when
    // its trigger turns it dark.
    unsigned long last = led.brightness;
    // Compares with the last value noted, so writing the same brightness again adds no line, and
    // several changes between two looks count as one. The board's time is in microseconds and is
    // shown in whole milliseconds.
    const auto note = [&] {
        if (led.brightness != last)
            shown.push_back("+" + std::to_string(b.now / 1000) + " " +
                            std::to_string(led.brightness));
        last = led.brightness;
    };
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const step &s = c.steps[i];
        // Built before the step runs, so the time it gives is the one at which the step starts.
        SCOPED_TRACE("step " + std::to_string(i + 1) + " at +" + std::to_string(b.now / 1000) +
                     " ms: " + STEP_NAMES[s.kind] + " " + s.file + " \"" + s.bytes + "\" " +
                     std::to_string(s.ms));
        std::string text;
        switch (s.kind) {
        case step::write:
            EXPECT_EQ(error_name(write_file(b, led, s.file, s.bytes)), error_name(s.result));
            break;
        case step::read: {
            const int error = read_file(b, led, s.file, text);
            // A failed read is compared by its errno's name and a successful one by its text, so
            // one expected string serves both.
            EXPECT_EQ(error ? error_name(error) : text, s.bytes);
            break;
        }
        case step::active:
            EXPECT_EQ(read_file(b, led, "trigger", text), 0);
            EXPECT_EQ(bracketed(text), s.bytes);
            break;
        case step::advance:
            // The cast comes first so that the multiplication is done in usec. `note` runs after
            // each timer, which gives every edge its own time and not that of the advance's end.
            advance_to(b, b.now + static_cast<usec>(s.ms) * 1000, note);
            break;
        case step::activity:
            EXPECT_TRUE(signal_activity(b, DEVICE_TRIGGER, s.ms));
            break;
        case step::unplug:
            unplug_led(b, led);
            break;
        case step::plug:
            plug_led(b, led);
            break;
        }
        // Catches what a step changes without a timer, such as the "+0 255" of choosing
        // default-on. After an advance the timers' edges are already noted, so this adds none of
        // them again.
        note();
    }
    return shown;
}

void run_all(const std::vector<scenario> &cases)
{
    // The checks in `run` and here are EXPECTs, so one failing case does not keep the later ones
    // from running; the trace tells which case it was.
    for (const scenario &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c), c.shown);
    }
}

// Expected times follow from 4 ms ticks. Activity at +100 lights the LED on the next tick, +104,
// and its 50 ms round up to 13 ticks, 52 ms, so it goes dark at +156. A delay of 100 ms is exactly
// 25 ticks and gains nothing: a timer set at 0 lights at +4 and goes dark at +104.
TEST(led_class_model, triggers_blink_on_the_kernels_ticks)
{
    // In the 100 ms ramps, the halfway step is 255 * 50 / 100 = 127 rounded down going up, and 255
    // - 127 = 128 coming down; steps 50 ms apart land 52 ms apart, as +156 and +208. The delay
    // 4294967396 is 2^32 + 100, so it reads back whole but blinks at 100 ms. In the replug case
    // the timer finds the LED lit at 70, so it begins dark at +4 and blinks at 70; after the
    // replug at +700 it blinks at 255 with 500 ms again.
    run_all({
        {"a device trigger turns a lit LED dark until activity, which lights it at the maximum",
         make_board({"led:red"}, 255, 9),
         {put("trigger", DEVICE_TRIGGER), after(100), activity(50), after(200),
          reads("brightness", "0\n"), active(DEVICE_TRIGGER)},
         {"+0 0", "+104 255", "+156 0"}},
        {"heartbeat's invert swaps lit and dark from the next phase on",
         make_board(),
         {put("trigger", "heartbeat"), reads("invert", "0\n"), after(10), put("invert", "1"),
          reads("invert", "1\n"), after(1290)},
         {"+0 255", "+312 0", "+384 255", "+1260 0"}},
        {"a timer set after a finished oneshot keeps blinking, at 500 ms each",
         make_board(),
         {put("trigger", "oneshot"), put("delay_on", "100"), put("delay_off", "100"),
          put("shot", "1"), after(400), put("trigger", "timer"), reads("delay_on", "500\n"),
          after(1100)},
         {"+4 255", "+104 0", "+404 255", "+904 0", "+1404 255"}},
        {"a brightness written after a finished shot is shown at once",
         make_board(),
         {put("trigger", "oneshot"), put("delay_on", "100"), put("delay_off", "100"),
          put("shot", "1"), after(300), put("brightness", "50"), reads("brightness", "50\n"),
          after(500), active("oneshot")},
         {"+4 255", "+104 0", "+300 50"}},
        {"a finite pattern runs its last step, and the LED keeps it",
         make_board(),
         {put("trigger", "pattern"), put("pattern", "0 200 0 0 255 200 255 0"), put("repeat", "2"),
          after(2000), reads("repeat", "2\n")},
         {"+204 255", "+404 0", "+604 255"}},
        {"a pattern run once ends where its last ramp ends, back at its first step's 0",
         make_board(),
         {put("trigger", "pattern"), put("pattern", "0 100 0 100 255 100 255 100"),
          put("repeat", "1"), after(2000), reads("brightness", "0\n")},
         {"+156 127", "+208 255", "+412 128", "+464 0"}},
        {"a pattern of 50 ms ramps reaches each end and holds it a further 50 ms",
         make_board(),
         {put("trigger", "pattern"), put("pattern", "0 50 255 50"), after(400)},
         {"+56 255", "+160 0", "+264 255", "+368 0"}},
        {"oneshot's invert lights at LED_FULL, not at a maximum above 255, and shots blink there",
         make_board({"led:red"}, 1000),
         {put("trigger", "oneshot"), put("delay_on", "100"), put("delay_off", "100"),
          put("invert", "1"), reads("brightness", "255\n"), put("shot", "1"), after(300),
          put("invert", "0"), after(300)},
         {"+0 255", "+4 0", "+104 255", "+300 0"}},
        {"default-on lights at a maximum above 255",
         make_board({"led:red"}, 1000),
         {put("trigger", "default-on"), after(100)},
         {"+0 1000"}},
        {"an edge due exactly at the end of an advance has run when it ends",
         make_board(),
         {put("trigger", "timer"), put("delay_on", "100"), put("delay_off", "100"), after(104),
          reads("brightness", "0\n"), after(100), reads("brightness", "255\n")},
         {"+4 255", "+104 0", "+204 255"}},
        {"a delay beyond 32 bits wraps, as msecs_to_jiffies takes an unsigned int",
         make_board(),
         {put("trigger", "timer"), put("delay_on", "4294967396"), put("delay_off", "100"),
          reads("delay_on", "4294967396\n"), after(250)},
         {"+4 255", "+104 0", "+204 255"}},
        {"a replugged LED keeps no delay and no blink brightness of the one before",
         make_board(),
         {put("brightness", "70"), put("trigger", "timer"), put("delay_on", "100"), after(700),
          unplug(), plug(), active("none"), put("trigger", "timer"), reads("delay_on", "500\n"),
          after(600)},
         {"+0 70", "+4 0", "+504 70", "+604 0", "+704 255", "+1204 0"}},
    });
}

// 4294967296 is 2^32 and shows as 0, yet default-on stays active, because the number as written is
// not 0. 4294967297 then shows 1 and 4294967551 shows 255; 4294967552 wraps to 256, which the
// maximum holds at 255, so it adds no edge.
TEST(led_class_model, numbers_are_taken_as_the_kernels_kstrto_takes_them)
{
    // Strings with a NUL inside are built with their length, since a plain literal would end at
    // the NUL: "255 100 0 100" is 13 bytes and the NUL makes 14. The literal after \xa0 is split
    // because a hex escape would otherwise take the digits of 100 into itself. The refused pattern
    // write also drops the pattern set before it, hence the empty read that follows.
    run_all({
        {"a brightness write with no digits is refused and keeps the trigger and brightness",
         make_board(),
         {put("trigger", "default-on"), put("brightness", "\n", -EINVAL),
          put("brightness", "+", -EINVAL), put("brightness", "+\n", -EINVAL),
          put("brightness", "", 0), reads("brightness", "255\n"), active("default-on")},
         {"+0 255"}},
        {"a brightness beyond 32 bits wraps as led_set_brightness's unsigned int does",
         make_board(),
         {put("trigger", "default-on"), put("brightness", "4294967296"), active("default-on"),
          put("brightness", "4294967297"), put("brightness", "4294967551"),
          put("brightness", "4294967552")},
         {"+0 255", "+0 0", "+0 1", "+0 255"}},
        {"base 0 (oneshot's delays) reads 0X20 as hex and 010 as octal; base 10 refuses both",
         make_board(),
         {put("trigger", "oneshot"), put("delay_on", "0X20"), reads("delay_on", "32\n"),
          put("delay_off", "010"), reads("delay_off", "8\n"), put("delay_on", "0x", -EINVAL),
          put("delay_on", "0xg", -EINVAL), reads("delay_on", "32\n"),
          put("brightness", "0X20", -EINVAL), put("trigger", "timer"),
          put("delay_on", "0X20", -EINVAL), put("delay_on", "010"), reads("delay_on", "10\n")},
         {}},
        {"repeat is a signed 32-bit number: -2147483648 is in range and refused as below -1",
         make_board(),
         {put("trigger", "pattern"), put("repeat", "-2147483648", -EINVAL),
          put("repeat", "-2147483649", -ERANGE), put("repeat", "2147483648", -ERANGE),
          put("repeat", "-0", -EINVAL), put("repeat", "+-1", -EINVAL),
          put("repeat", "-+1", -EINVAL), reads("repeat", "-1\n"), put("repeat", "+3\n"),
          reads("repeat", "3\n"), put("repeat", "-1"), reads("repeat", "-1\n")},
         {}},
        {"a pattern's numbers are sscanf's %u: 32 bits, between blanks of the kernel's isspace",
         make_board(),
         {put("trigger", "pattern"), put("pattern", "4294967296 100 0 4294967396"),
          reads("pattern", "0 100 0 100\n"),
          put("pattern", "255\xa0"
                         "100\v0 100"),
          reads("pattern", "255 100 0 100\n")},
         {}},
        {"a pattern ends at a NUL only where the write does; a word after it is refused",
         make_board(),
         {put("trigger", "pattern"), put("pattern", std::string("255 100 0 100\0", 14)),
          reads("pattern", "255 100 0 100\n"),
          put("pattern", std::string("255 100 0 100\0x", 15), -EINVAL), reads("pattern", ""),
          put("brightness", std::string("7\n\0junk", 7)), reads("brightness", "7\n"),
          put("trigger", std::string("none\0timer", 10)), active("none")},
         {"+0 7", "+0 0"}},
    });
}

// Each colour channel is a kernel LED of its own: a change on one changes
// that channel of the lamp and nothing else.
TEST(led_class_model, a_change_on_the_blue_channel_alone_is_the_lamps_blue)
{
    board b = make_board({"lamp:red", "lamp:green", "lamp:blue"});
    // Points into b.leds, so no LED may be added to the board while it is in use.
    sim_led *blue = find_led(b, "lamp:blue");
    ASSERT_NE(blue, nullptr);
    // 3 is the length of "255", the whole write taken.
    ASSERT_EQ(write_attribute(b, *blue, brightness_attribute, "255"), 3);

    // The names are in the order of the board's LEDs, and `levels` is filled in that order too, so
    // each level stands at the index of its channel's name.
    const std::vector<lamp> lamps = lamps_of({"lamp:red", "lamp:green", "lamp:blue"});
    // An ASSERT, because lamps[0] is read below: the three names must have been joined into one
    // lamp.
    ASSERT_EQ(lamps.size(), 1u);
    std::vector<level> levels;
    for (const sim_led &led : b.leds)
        levels.push_back({led.brightness, led.max_brightness});
    // Red and green are checked on the LEDs themselves first, so a write that spilled over to them
    // is told apart from a wrong mix in lamp_colour.
    EXPECT_EQ(levels[0].brightness, 0u);
    EXPECT_EQ(levels[1].brightness, 0u);
    const rgb shown = lamp_colour(lamps[0], levels);
    EXPECT_EQ(shown, (rgb{0, 0, 255}));
}

} // namespace
