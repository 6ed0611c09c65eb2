// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin_fixture.h"

#include <algorithm>

namespace {

using brightness = plugin_test;

// Filters the journal down to one attribute and keeps the original order. Callers include the
// leading slash, so "/trigger" matches the whole file name and not just its ending.
std::vector<file_write> only(const std::string &attribute)
{
    std::vector<file_write> kept;
    // The length test has to come first: for a shorter name the unsigned subtraction would wrap
    // and compare() would throw std::out_of_range.
    for (const file_write &w : journal())
        if (w.file.size() > attribute.size() &&
            w.file.compare(w.file.size() - attribute.size(), attribute.size(), attribute) == 0)
            kept.push_back(w);
    return kept;
}

TEST_F(brightness, values_above_255_are_stored_as_255)
{
    board.add_led("power");
    start();
    // 255 and 256 sit on either side of the limit. The largest unsigned value would become -1 if
    // it passed through a signed int, and so would escape a plain upper clamp.
    for (unsigned value : {0u, 1u, 255u, 256u, 1000u, 4294967295u}) {
        plugin_set_global_brightness(value);
        EXPECT_EQ(plugin_get_global_brightness(), std::min(value, 255u)) << value;
    }
}

TEST_F(brightness, every_existing_channel_of_every_led_is_redrawn_in_table_order)
{
    // The LEDs are added in a different order from the one expected below, which shows that the
    // redraw follows the table and not the order of creation.
    board.add_led("status2", "g")
        .add_led("power", "rb")
        .add_led("wireless", "r")
        .add_led("dummy", "b");
    start();
    plugin_set_action(POWER, 7);
    plugin_set_action(WIRELESS, 3); // colours through triggers: its colour stays 0
    forget();

    plugin_set_global_brightness(100);
    // Code 7 stored mask 5 for power, so both of its channels get 100. The other LEDs have colour
    // 0 but are still written, each with 0.
    EXPECT_WRITES({"power:red/brightness", "100"}, {"power:blue/brightness", "100"},
                  {"wireless:red/brightness", "0"}, {"dummy:blue/brightness", "0"},
                  {"status2:green/brightness", "0"});
    forget();
    plugin_set_global_brightness(0);
    EXPECT_WRITES({"power:red/brightness", "0"}, {"power:blue/brightness", "0"},
                  {"wireless:red/brightness", "0"}, {"dummy:blue/brightness", "0"},
                  {"status2:green/brightness", "0"});
    EXPECT_EQ(leds[POWER].color, 5);
}

TEST_F(brightness, triggers_come_back_once_on_the_rise_from_0)
{
    board.add_led("power").add_led("battery").add_led("sd");
    start();
    plugin_set_trigger(POWER, "T", 2);
    // Code 1 is an empty mask: the trigger is active, but none of the battery channels takes its
    // name.
    plugin_set_trigger(BATTERY, "heartbeat", 1);
    plugin_set_action(13, 6); // sd: a plain colour, never a trigger
    forget();

    plugin_set_global_brightness(0);
    plugin_set_global_brightness(0);
    EXPECT_EQ(only("/trigger").size(), 0u);
    // Two calls, three LEDs and three channels make 18 brightness writes. Neither call restores a
    // trigger, since there is no rise from 0.
    EXPECT_EQ(only("/brightness").size(), 18u);

    forget();
    plugin_set_global_brightness(40);
    // Each LED gets its brightness writes first and its trigger writes straight after, before the
    // next LED is touched. Battery is restored too, with "none" on all channels because of its
    // empty mask, while sd has no active trigger and gets brightness alone.
    EXPECT_WRITES({"power:red/brightness", "0"}, {"power:green/brightness", "40"},
                  {"power:blue/brightness", "0"}, {"power:red/trigger", "none"},
                  {"power:green/trigger", "T"}, {"power:blue/trigger", "none"},
                  {"battery:red/brightness", "0"}, {"battery:green/brightness", "0"},
                  {"battery:blue/brightness", "0"}, {"battery:red/trigger", "none"},
                  {"battery:green/trigger", "none"}, {"battery:blue/trigger", "none"},
                  {"sd:red/brightness", "0"}, {"sd:green/brightness", "0"},
                  {"sd:blue/brightness", "40"});

    forget();
    // Going from 40 to 80 is not a rise from 0, so the nine brightness writes stand alone and the
    // triggers are not restarted.
    plugin_set_global_brightness(80);
    EXPECT_EQ(only("/trigger").size(), 0u);
    EXPECT_EQ(only("/brightness").size(), 9u);
    EXPECT_EQ(leds[POWER].trigger_active, 1);
    EXPECT_EQ(leds[POWER].color, 2);
}

// The kernel drops a trigger when 0 is written to the LED, and the scale
// writes 0 at brightnesses other than 0: a channel of maximum 1 below 255,
// one of maximum 100 at 1 and 2. A triggered channel lit again from such a
// 0 gets its trigger back right after the redraw.
TEST_F(brightness, a_triggered_channel_lit_again_from_a_scaled_0_gets_its_trigger_back)
{
    // Scaled values are rounded down: for maximum 100, brightness 2 gives 200 / 255 = 0 and 3
    // gives 300 / 255 = 1. For maximum 1, anything below 255 gives 0.
    board.add("battery:red", "1\n").add("battery:green", "100\n").add("battery:blue", "255\n");
    struct step {
        unsigned brightness;
        const char *red, *green, *blue;
        bool trigger_written;
    };
    struct {
        const char *name;
        int code; // the trigger's colour code: 0 all three, 8 green and blue
        bool under_trigger;
        // The steps of a case run in order and build on each other, since a restore depends on
        // what the previous brightness wrote. In the first case red goes from 0 at 128 to 1 at
        // 255, which brings the trigger back; from 40 to 80 red stays at 0 and the other two were
        // already lit, so nothing is restored.
        std::vector<step> steps;
    } cases[] = {
        {"on/off channel dark at 128",
         0,
         true,
         {{128, "0", "50", "128", false}, {255, "1", "100", "255", true}}},
        {"maximum 100 dark at 2", 8, true, {{2, "0", "0", "2", false}, {3, "0", "1", "3", true}}},
        {"a channel outside the mask does not count",
         8,
         true,
         {{128, "0", "50", "128", false}, {255, "0", "100", "255", false}}},
        {"the rise from 0 restores once",
         0,
         true,
         {{0, "0", "0", "0", false}, {40, "0", "15", "40", true}}},
        {"no channel comes back from 0",
         0,
         true,
         {{40, "0", "15", "40", false}, {80, "0", "31", "80", false}}},
        {"the same brightness again",
         0,
         true,
         {{128, "0", "50", "128", false}, {128, "0", "50", "128", false}}},
        {"taken back from its trigger",
         0,
         false,
         {{128, "0", "50", "128", false},
          {255, "1", "100", "255", false},
          {2, "0", "0", "2", false},
          {3, "0", "1", "3", false},
          {0, "0", "0", "0", false},
          {40, "0", "15", "40", false}}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from full brightness whatever the last one left behind. Any writes this
        // causes are dropped by the forget() inside the step loop.
        plugin_set_global_brightness(255);
        plugin_set_trigger(BATTERY, "timer", c.code);
        if (!c.under_trigger)
            plugin_set_action(BATTERY, c.code); // keeps the name, clears trigger_active
        // Code 8 leaves red out of the mask, so a restore writes "none" to red and the trigger
        // name to the other two.
        const char *red_trigger = c.code == 8 ? "none" : "timer";
        for (const step &s : c.steps) {
            SCOPED_TRACE(s.brightness);
            forget();
            plugin_set_global_brightness(s.brightness);
            std::vector<file_write> expected = {{"battery:red/brightness", s.red},
                                                {"battery:green/brightness", s.green},
                                                {"battery:blue/brightness", s.blue}};
            // A restore writes the triggers of all three channels, even when just one of them came
            // back from 0, and it follows the brightness writes.
            if (s.trigger_written)
                expected.insert(expected.end(), {{"battery:red/trigger", red_trigger},
                                                 {"battery:green/trigger", "timer"},
                                                 {"battery:blue/trigger", "timer"}});
            EXPECT_WRITES(expected);
            EXPECT_EQ(leds[BATTERY].trigger_active, c.under_trigger ? 1 : 0);
        }
    }
}

TEST_F(brightness, status_pair_is_redrawn_from_each_records_own_state)
{
    board.add_led("status", "r").add_led("status2", "r");
    start();
    // Stores colour 0 for status2, which the mirrored red of the next call does not replace.
    plugin_set_action(STATUS2, 1);
    plugin_set_action(STATUS, 3); // lights both, records only status
    plugin_set_trigger(STATUS, "timer", 3);
    forget();

    plugin_set_global_brightness(0);
    plugin_set_global_brightness(30);
    // The redraw does not mirror: status returns to 30 and gets its trigger back, while status2 is
    // drawn from its own colour 0 and has no trigger to restore. The first two zeros come from the
    // call with brightness 0.
    EXPECT_WRITES({"status:red/brightness", "0"}, {"status2:red/brightness", "0"},
                  {"status:red/brightness", "30"}, {"status:red/trigger", "timer"},
                  {"status2:red/brightness", "0"});
}

} // namespace
