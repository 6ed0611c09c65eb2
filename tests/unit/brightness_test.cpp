// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin_fixture.h"

#include <algorithm>

namespace {

using brightness = plugin_test;

std::vector<file_write> only(const std::string &attribute)
{
    std::vector<file_write> kept;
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
    for (unsigned value : {0u, 1u, 255u, 256u, 1000u, 4294967295u}) {
        plugin_set_global_brightness(value);
        EXPECT_EQ(plugin_get_global_brightness(), std::min(value, 255u)) << value;
    }
}

TEST_F(brightness, every_existing_channel_of_every_led_is_redrawn_in_table_order)
{
    board.add_led("status2", "g")
        .add_led("power", "rb")
        .add_led("wireless", "r")
        .add_led("dummy", "b");
    start();
    plugin_set_action(POWER, 7);
    plugin_set_action(WIRELESS, 3); // colours through triggers: its colour stays 0
    forget();

    plugin_set_global_brightness(100);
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
    plugin_set_trigger(BATTERY, "heartbeat", 1);
    plugin_set_action(13, 6); // sd: a plain colour, never a trigger
    forget();

    plugin_set_global_brightness(0);
    plugin_set_global_brightness(0);
    EXPECT_EQ(only("/trigger").size(), 0u);
    EXPECT_EQ(only("/brightness").size(), 18u);

    forget();
    plugin_set_global_brightness(40);
    EXPECT_WRITES({"power:red/brightness", "0"}, {"power:green/brightness", "40"},
                  {"power:blue/brightness", "0"}, {"power:red/trigger", "none"},
                  {"power:green/trigger", "T"}, {"power:blue/trigger", "none"},
                  {"battery:red/brightness", "0"}, {"battery:green/brightness", "0"},
                  {"battery:blue/brightness", "0"}, {"battery:red/trigger", "none"},
                  {"battery:green/trigger", "none"}, {"battery:blue/trigger", "none"},
                  {"sd:red/brightness", "0"}, {"sd:green/brightness", "0"},
                  {"sd:blue/brightness", "40"});

    forget();
    plugin_set_global_brightness(80);
    EXPECT_EQ(only("/trigger").size(), 0u);
    EXPECT_EQ(only("/brightness").size(), 9u);
    EXPECT_EQ(leds[POWER].trigger_active, 1);
    EXPECT_EQ(leds[POWER].color, 2);
}

TEST_F(brightness, status_pair_is_redrawn_from_each_records_own_state)
{
    board.add_led("status", "r").add_led("status2", "r");
    start();
    plugin_set_action(STATUS2, 1);
    plugin_set_action(STATUS, 3); // lights both, records only status
    plugin_set_trigger(STATUS, "timer", 3);
    forget();

    plugin_set_global_brightness(0);
    plugin_set_global_brightness(30);
    EXPECT_WRITES({"status:red/brightness", "0"}, {"status2:red/brightness", "0"},
                  {"status:red/brightness", "30"}, {"status:red/trigger", "timer"},
                  {"status2:red/brightness", "0"});
}

} // namespace
