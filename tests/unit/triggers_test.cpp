// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin_fixture.h"

namespace {

using triggers = plugin_test;

// The writes stand in the order red, green, blue, in which the plug-in is expected to make them.
std::vector<file_write> trigger_writes(const std::string &name, const char *red, const char *green,
                                       const char *blue)
{
    return {{name + ":red/trigger", red},
            {name + ":green/trigger", green},
            {name + ":blue/trigger", blue}};
}

// The code selects a mask with red 1, green 2 and blue 4: code 7 gives mask 5, red and blue.
// Channels outside it get "none", which clears what an earlier case set. Code 1 gives an empty
// mask, yet the trigger is still recorded as active.
TEST_F(triggers, channels_in_the_codes_mask_get_the_trigger_and_the_rest_none)
{
    board.add_led("battery");
    struct {
        int code;
        uint8_t mask;
        const char *red, *green, *blue;
    } cases[] = {{2, 2, "none", "timer", "none"},
                 {7, 5, "timer", "none", "timer"},
                 {0, 7, "timer", "timer", "timer"},
                 {1, 0, "none", "none", "none"}};
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        forget();
        plugin_set_trigger(BATTERY, "timer", c.code);
        EXPECT_WRITES(trigger_writes("battery", c.red, c.green, c.blue));
        EXPECT_EQ(leds[BATTERY].color, c.mask);
        EXPECT_EQ(leds[BATTERY].trigger_active, 1);
        EXPECT_STREQ(leds[BATTERY].trigger, "timer");
        EXPECT_LOGGED();
    }
}

// Code 3 stays red alone, mask 1, on a power LED without green, and blue is given "none".
TEST_F(triggers, power_rule_does_not_apply_to_triggers)
{
    board.add_led("power", "rb");
    start();
    plugin_set_trigger(POWER, "heartbeat", 3);
    EXPECT_WRITES({"power:red/trigger", "heartbeat"}, {"power:blue/trigger", "none"});
    EXPECT_EQ(leds[POWER].color, 1);
}

// STATUS writes status first and then status2, whose own record keeps no trigger or colour from
// it. The three other identifiers each reach a single LED.
TEST_F(triggers, identifier_1_mirrors_to_status2_without_changing_it)
{
    board.add_led("status").add_led("status2");
    start();
    plugin_set_trigger(STATUS, "T", 2);
    std::vector<file_write> both = trigger_writes("status", "none", "T", "none");
    for (const file_write &w : trigger_writes("status2", "none", "T", "none"))
        both.push_back(w);
    EXPECT_WRITES(both);
    EXPECT_EQ(leds[STATUS2].trigger_active, 0);
    EXPECT_EQ(leds[STATUS2].trigger, nullptr);
    EXPECT_EQ(leds[STATUS2].color, 0);

    struct {
        int id;
        const char *written;
    } cases[] = {{STATUS_ALONE, "status"}, {STATUS2, "status2"}, {STATUS2_ALIAS, "status2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        forget();
        plugin_set_trigger(c.id, "T", 3);
        EXPECT_WRITES(trigger_writes(c.written, "T", "none", "none"));
    }
}

// The mirror is checked on its own: status is written although status2 is refused, and the refusal
// is logged under the name of status2.
TEST_F(triggers, the_mirror_to_a_status2_without_trigger_files_writes_nothing_there)
{
    board.add_led("status", "r").add_led("status2", "r");
    board.remove("status2:red", "trigger");
    start();
    plugin_set_trigger(STATUS, "timer", 3);
    EXPECT_WRITES({"status:red/trigger", "timer"});
    EXPECT_LOGGED({LOG_ERR, "status2led no trigger support"});
}

// Both LEDs exist and have trigger files, so it is their identifiers that make the calls drop out,
// without a log line and before the record changes.
TEST_F(triggers, wireless_and_dummy_take_no_host_triggers)
{
    board.add_led("wireless").add_led("dummy");
    start();
    plugin_set_trigger(WIRELESS, "timer", 0);
    plugin_set_trigger(DUMMY, "timer", 0);
    EXPECT_WRITES();
    EXPECT_LOGGED();
    EXPECT_EQ(leds[WIRELESS].trigger_active, 0);
    EXPECT_EQ(leds[DUMMY].trigger, nullptr);
}

// One missing trigger file disables all of sata; tally is absent and logs each channel before the
// verdict; the null name is refused on a power LED that could take a trigger.
TEST_F(triggers, refusals_log_and_record_nothing)
{
    board.add_led("sata");
    board.remove("sata:blue", "trigger");
    board.add_led("power");
    start();

    plugin_set_trigger(SATA, "timer", 0);
    EXPECT_LOGGED({LOG_ERR, "sataled no trigger support"});
    forget();
    plugin_set_trigger(TALLY, "timer", 0);
    EXPECT_LOGGED({LOG_ERR, "leds[tally].red_exist = 0"}, {LOG_ERR, "leds[tally].green_exist = 0"},
                  {LOG_ERR, "leds[tally].blue_exist = 0"}, {LOG_ERR, "tallyled not present"});
    forget();
    plugin_set_trigger(POWER, nullptr, 0);
    // Only the number of messages and the priority are fixed here, not the wording.
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].priority, LOG_ERR);

    EXPECT_WRITES();
    for (int index : {SATA, TALLY, POWER}) {
        EXPECT_EQ(leds[index].trigger_active, 0);
        EXPECT_EQ(leds[index].trigger, nullptr);
        EXPECT_EQ(leds[index].color, 0);
    }
}

// Code 5 is red and green, mask 3. At brightness 0 the call only fills the record; the rise to 40
// replays it, brightness files first and triggers after, with blue at 0 and "none".
TEST_F(triggers, at_brightness_0_the_trigger_is_recorded_and_written_on_the_rise)
{
    board.add_led("power");
    start();
    plugin_set_global_brightness(0);
    forget();
    plugin_set_trigger(POWER, "timer", 5);
    EXPECT_WRITES();
    EXPECT_EQ(leds[POWER].trigger_active, 1);
    EXPECT_EQ(leds[POWER].color, 3);

    plugin_set_global_brightness(40);
    EXPECT_WRITES({"power:red/brightness", "40"}, {"power:green/brightness", "40"},
                  {"power:blue/brightness", "0"}, {"power:red/trigger", "timer"},
                  {"power:green/trigger", "timer"}, {"power:blue/trigger", "none"});
}

// Mode 7 acts like mode 1: each channel gets the trigger named after its own colour. Mode 0 sets
// "none" on all three.
TEST_F(triggers, network_mode_switches_the_network_triggers)
{
    board.add_led("network");
    start();
    EXPECT_EQ(plugin_set_networkled_mode(7), 1);
    EXPECT_WRITES(trigger_writes("network", "network_red", "network_green", "network_blue"));
    forget();
    EXPECT_EQ(plugin_set_networkled_mode(0), 1);
    EXPECT_WRITES(trigger_writes("network", "none", "none", "none"));

    // Written at brightness 0 too, and no field of the record changes.
    plugin_set_global_brightness(0);
    forget();
    EXPECT_EQ(plugin_set_networkled_mode(1), 1);
    EXPECT_WRITES(trigger_writes("network", "network_red", "network_green", "network_blue"));
    EXPECT_EQ(leds[NETWORK].trigger_active, 0);
    EXPECT_EQ(leds[NETWORK].trigger, nullptr);
    EXPECT_EQ(leds[NETWORK].color, 0);
}

// Absent channels are skipped and do not change the result of 1.
TEST_F(triggers, network_mode_on_a_blue_only_network_led)
{
    board.add_led("network", "b");
    start();
    EXPECT_EQ(plugin_set_networkled_mode(1), 1);
    EXPECT_WRITES({"network:blue/trigger", "network_blue"});
}

// An absent LED gives 0 and a single log line, without the line for each channel that
// plugin_set_trigger adds.
TEST_F(triggers, network_mode_without_the_led_or_its_trigger_files)
{
    board.add_led("power");
    start();
    EXPECT_EQ(plugin_set_networkled_mode(1), 0);
    EXPECT_LOGGED({LOG_ERR, "networkled not present"});
}

// The missing trigger file of red takes green's away too, so nothing is written. Unlike a refusal
// in plugin_set_trigger this is not logged, and the result is still 1.
TEST_F(triggers, network_mode_without_trigger_files_is_handled_silently)
{
    board.add_led("network", "rg");
    board.remove("network:red", "trigger");
    start();
    EXPECT_EQ(plugin_set_networkled_mode(1), 1);
    EXPECT_WRITES();
    EXPECT_LOGGED();
}

} // namespace
