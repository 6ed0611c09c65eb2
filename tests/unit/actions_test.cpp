// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin_fixture.h"

#include <climits>

namespace {

using actions = plugin_test;

// Builds the expected journal for an LED that has all three channels: one brightness write per
// channel in red, green, blue order. The values are the exact text written, so callers pass "0"
// rather than leaving a dark channel out.
std::vector<file_write> brightness_writes(const std::string &name, const char *red,
                                          const char *green, const char *blue)
{
    return {{name + ":red/brightness", red},
            {name + ":green/brightness", green},
            {name + ":blue/brightness", blue}};
}

TEST_F(actions, each_code_lights_its_channels_scaled_to_each_maximum)
{
    // The unequal maxima expose the scaling, which is brightness times maximum divided by 255,
    // rounded down. At brightness 128 a maximum of 100 gives 12800 / 255 = 50, while a maximum of
    // 1 gives 128 / 255 = 0, so that channel is dark although its colour bit is set.
    board.add("battery:red", "255\n").add("battery:green", "1\n").add("battery:blue", "100\n");
    struct {
        int code;
        // Stored colour as bits: red 1, green 2, blue 4. Code 5 lights red and green and so stores
        // 3.
        uint8_t mask;
        const char *at_255[3];
        const char *at_128[3];
    } cases[] = {
        {0, 7, {"255", "1", "100"}, {"128", "0", "50"}},
        {1, 0, {"0", "0", "0"}, {"0", "0", "0"}},
        {2, 2, {"0", "1", "0"}, {"0", "0", "0"}},
        {3, 1, {"255", "0", "0"}, {"128", "0", "0"}},
        {4, 7, {"255", "1", "100"}, {"128", "0", "50"}},
        {5, 3, {"255", "1", "0"}, {"128", "0", "0"}},
        {6, 4, {"0", "0", "100"}, {"0", "0", "50"}},
        {7, 5, {"255", "0", "100"}, {"128", "0", "50"}},
        {8, 6, {"0", "1", "100"}, {"0", "0", "50"}},
        {9, 7, {"255", "1", "100"}, {"128", "0", "50"}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        for (unsigned brightness : {255u, 128u}) {
            plugin_set_global_brightness(brightness);
            // Changing the global brightness redraws the LEDs and journals those writes, so they
            // are dropped here to leave just the writes of the action.
            forget();
            EXPECT_EQ(plugin_set_action(BATTERY, c.code), 1);
            const char *const *v = brightness == 255 ? c.at_255 : c.at_128;
            EXPECT_WRITES(brightness_writes("battery", v[0], v[1], v[2]));
            // The record holds the unscaled mask, the same at 255 and at 128; a later redraw can
            // therefore scale it afresh.
            EXPECT_EQ(leds[BATTERY].color, c.mask);
            EXPECT_LOGGED();
        }
    }
}

TEST_F(actions, only_existing_channels_are_written)
{
    // Without a green channel, code 5 (red and green) skips the green write and still succeeds.
    // Blue exists but is outside the mask, so it is written as 0 rather than left alone.
    board.add_led("tally", "rb");
    start();
    EXPECT_EQ(plugin_set_action(TALLY, 5), 1);
    EXPECT_WRITES({"tally:red/brightness", "255"}, {"tally:blue/brightness", "0"});
    EXPECT_EQ(board.read("tally:red", "brightness"), "255");
}

TEST_F(actions, identifiers_address_records_and_1_mirrors_to_status2)
{
    board.add_led("status", "r").add_led("status2", "r").add_led("dummy", "r");
    // Identifier 1 drives both status LEDs, 21 reaches status alone, and 20 and 22 both reach
    // status2. Identifier 9 returns 1 without a write or a log entry, and the dummy record keeps
    // colour 0 even though its red channel exists.
    struct {
        int id;
        std::vector<file_write> writes;
    } cases[] = {
        {1, {{"status:red/brightness", "255"}, {"status2:red/brightness", "255"}}},
        {21, {{"status:red/brightness", "255"}}},
        {20, {{"status2:red/brightness", "255"}}},
        {22, {{"status2:red/brightness", "255"}}},
        {9, {}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE("identifier " + std::to_string(c.id));
        forget();
        EXPECT_EQ(plugin_set_action(c.id, 3), 1);
        EXPECT_WRITES(c.writes);
        EXPECT_LOGGED();
    }
    EXPECT_EQ(leds[DUMMY].color, 0);
}

TEST_F(actions, identifier_1_without_status2_acts_as_status_alone)
{
    // There is no forget() between the calls, so the expected list is the whole sequence: code 5
    // lights both channels, the trigger for code 2 goes to green while red gets "none", then code
    // 3 clears both triggers before it writes red 255 and green 0.
    board.add_led("status", "rg");
    start();
    EXPECT_EQ(plugin_set_action(STATUS, 5), 1);
    plugin_set_trigger(STATUS, "timer", 2);
    EXPECT_EQ(plugin_set_action(STATUS, 3), 1);
    EXPECT_WRITES({"status:red/brightness", "255"}, {"status:green/brightness", "255"},
                  {"status:red/trigger", "none"}, {"status:green/trigger", "timer"},
                  {"status:red/trigger", "none"}, {"status:green/trigger", "none"},
                  {"status:red/brightness", "255"}, {"status:green/brightness", "0"});
    EXPECT_LOGGED(); // the mirror tests nothing of status2
}

TEST_F(actions, every_present_led_is_served_and_dummy_even_when_absent)
{
    // One channel of any colour is enough for an LED to count as present. The dummy LED is not on
    // this board at all, yet its identifier still returns 1 and logs nothing.
    board.add_led("default", "r").add_led("sd", "b");
    struct {
        int id;
        std::vector<file_write> writes;
    } cases[] = {
        {DEFAULT, {{"default:red/brightness", "255"}}},
        {SD, {{"sd:blue/brightness", "255"}}}, // a blue channel alone makes it present
        {DUMMY, {}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE("identifier " + std::to_string(c.id));
        forget();
        EXPECT_EQ(plugin_set_action(c.id, 0), 1);
        EXPECT_WRITES(c.writes);
        EXPECT_LOGGED();
    }
}

TEST_F(actions, the_status_mirror_leaves_status2_its_own_colour)
{
    board.add_led("status").add_led("status2");
    start();
    // Blue is stored for status2 first. The mirrored red then changes the status2 files but not
    // its record, so the file reads 255 while the stored colour remains 4, and a later redraw
    // works from that 4.
    plugin_set_action(STATUS2, 6);
    plugin_set_action(STATUS, 3);
    EXPECT_EQ(leds[STATUS].color, 1);
    EXPECT_EQ(leds[STATUS2].color, 4);
    EXPECT_EQ(board.read("status2:red", "brightness"), "255");
}

TEST_F(actions, power_without_green_shows_off_and_red_as_dark)
{
    board.add_led("power", "rb");
    start();
    // When power has no green channel, codes 1, 2 and 3 all end up as mask 2, green alone. Red and
    // blue lie outside that mask and are written as 0, so even code 3, which is red elsewhere,
    // leaves the LED dark. Code 0 is not remapped and stores 7.
    for (int code : {1, 2, 3}) {
        SCOPED_TRACE(code);
        forget();
        EXPECT_EQ(plugin_set_action(POWER, code), 1);
        EXPECT_WRITES({"power:red/brightness", "0"}, {"power:blue/brightness", "0"});
        EXPECT_EQ(leds[POWER].color, 2);
    }
    forget();
    plugin_set_action(POWER, 0);
    EXPECT_WRITES({"power:red/brightness", "255"}, {"power:blue/brightness", "255"});
    EXPECT_EQ(leds[POWER].color, 7);
}

TEST_F(actions, power_with_green_and_other_leds_have_no_power_rule)
{
    // Each LED here meets one half of the condition for the power rule: power has its green
    // channel, and tally lacks green but is not power. Code 3 therefore stores 1 and lights red on
    // both.
    board.add_led("power").add_led("tally", "rb");
    start();
    plugin_set_action(POWER, 3);
    plugin_set_action(TALLY, 3);
    EXPECT_WRITES({"power:red/brightness", "255"}, {"power:green/brightness", "0"},
                  {"power:blue/brightness", "0"}, {"tally:red/brightness", "255"},
                  {"tally:blue/brightness", "0"});
    EXPECT_EQ(leds[POWER].color, 1);
    EXPECT_EQ(leds[TALLY].color, 1);
}

TEST_F(actions, taking_an_led_back_from_a_trigger_writes_none_before_any_brightness)
{
    board.add_led("status", "rg").add_led("status2", "g");
    start();
    plugin_set_trigger(STATUS, "timer", 2);
    forget();

    EXPECT_EQ(plugin_set_action(STATUS, 8), 1);
    // The trigger writes for both LEDs come before the first brightness write, because removing a
    // trigger in the kernel turns the LED off and would wipe out a colour written earlier. status2
    // is included through the mirror, with its one green channel. Code 8 is green and blue; blue
    // exists on neither LED, so only green is lit.
    EXPECT_WRITES({"status:red/trigger", "none"}, {"status:green/trigger", "none"},
                  {"status2:green/trigger", "none"}, {"status:red/brightness", "0"},
                  {"status:green/brightness", "255"}, {"status2:green/brightness", "255"});
    EXPECT_EQ(leds[STATUS].trigger_active, 0);
    EXPECT_STREQ(leds[STATUS].trigger, "timer"); // kept for the next trigger call

    // Taken back once: the next colour writes brightness only.
    forget();
    plugin_set_action(STATUS, 1);
    EXPECT_WRITES({"status:red/brightness", "0"}, {"status:green/brightness", "0"},
                  {"status2:green/brightness", "0"});
}

TEST_F(actions, missing_led_logs_its_exist_flags_and_stores_nothing)
{
    board.add_led("power");
    start();
    // Tally has no channel on this board, so the call returns 0. It logs the three flags in
    // channel order and then the summary, all as errors, and leaves both the files and the stored
    // colour untouched.
    EXPECT_EQ(plugin_set_action(TALLY, 2), 0);
    EXPECT_LOGGED({LOG_ERR, "leds[tally].red_exist = 0"}, {LOG_ERR, "leds[tally].green_exist = 0"},
                  {LOG_ERR, "leds[tally].blue_exist = 0"}, {LOG_ERR, "tallyled not present"});
    EXPECT_WRITES();
    EXPECT_EQ(leds[TALLY].color, 0);
}

TEST_F(actions, brightness_0_writes_zeros_but_keeps_the_colour_for_later)
{
    board.add_led("power");
    start();
    plugin_set_global_brightness(0);
    forget();
    // At brightness 0 the action still succeeds and stores mask 3, although each channel is
    // written as 0. The later rise to 40 needs no new action: red and green become 40 from the
    // stored mask, and blue stays 0.
    EXPECT_EQ(plugin_set_action(POWER, 5), 1);
    EXPECT_WRITES(brightness_writes("power", "0", "0", "0"));
    EXPECT_EQ(leds[POWER].color, 3);

    forget();
    plugin_set_global_brightness(40);
    EXPECT_WRITES(brightness_writes("power", "40", "40", "0"));
}

TEST_F(actions, wireless_shows_colours_through_its_triggers)
{
    board.add_led("wireless");
    // Codes 3, 5 and 2 select the red trigger, both triggers and the green trigger. The other
    // codes listed, including blue (6), all channels (0) and the out-of-range 99 and -1, write
    // "none" and still return 1, so the colour range check used for other LEDs does not apply
    // here.
    struct {
        int code;
        const char *red, *green;
    } cases[] = {{3, "wireless_red", "none"},   {5, "wireless_red", "wireless_green"},
                 {2, "none", "wireless_green"}, {1, "none", "none"},
                 {6, "none", "none"},           {0, "none", "none"},
                 {99, "none", "none"},          {-1, "none", "none"}};
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        forget();
        EXPECT_EQ(plugin_set_action(WIRELESS, c.code), 1);
        EXPECT_WRITES({"wireless:red/trigger", c.red}, {"wireless:green/trigger", c.green},
                      {"wireless:blue/trigger", "none"});
        EXPECT_LOGGED();
    }
    // Wireless actions write triggers and no brightness, and leave the stored colour at 0, which
    // is what a brightness redraw will use.
    EXPECT_EQ(leds[WIRELESS].color, 0);
}

TEST_F(actions, wireless_needs_red_or_green_and_is_silent_without_triggers)
{
    // A blue channel alone does not make wireless present, unlike sd, because its colours are
    // shown on red and green. The refusal logs one line, without the per-channel flags that other
    // missing LEDs report.
    board.add_led("wireless", "b");
    start();
    EXPECT_EQ(plugin_set_action(WIRELESS, 3), 0);
    EXPECT_LOGGED({LOG_ERR, "wirelessled not present"});
    EXPECT_WRITES();
}

TEST_F(actions, wireless_without_trigger_files_is_handled_silently)
{
    board.add_led("wireless", "g");
    // The green channel exists but has no trigger file. The write is skipped without an error and
    // the call still returns 1.
    board.remove("wireless:green", "trigger");
    start();
    EXPECT_EQ(plugin_set_action(WIRELESS, 2), 1);
    EXPECT_LOGGED();
    EXPECT_WRITES();
}

TEST_F(actions, identifiers_and_codes_outside_the_contract_are_refused)
{
    // Both LEDs are present, so a refusal of their codes can come only from the code check and not
    // from a missing channel. Identifiers 22 and below are served elsewhere, which makes 23 the
    // first one past the end; the INT_MIN and INT_MAX rows cover the extremes.
    board.add_led("power").add_led("status2");
    struct {
        int id, code;
        const char *message;
    } cases[] = {{-1, 2, "Invalid LED identifier -1"},
                 {23, 2, "Invalid LED identifier 23"},
                 {INT_MIN, 0, "Invalid LED identifier -2147483648"},
                 {POWER, 10, "Invalid colour code 10"},
                 {POWER, -1, "Invalid colour code -1"},
                 {STATUS2_ALIAS, INT_MAX, "Invalid colour code 2147483647"}};
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        forget();
        EXPECT_EQ(plugin_set_action(c.id, c.code), 0);
        EXPECT_LOGGED({LOG_ERR, c.message});
        EXPECT_WRITES();
        // The same bad pair must produce the same single message through plugin_set_trigger, so
        // the log of the first call is cleared before the second.
        forget();
        plugin_set_trigger(c.id, "timer", c.code);
        EXPECT_LOGGED({LOG_ERR, c.message});
        EXPECT_WRITES();
    }
    EXPECT_EQ(leds[POWER].color, 0);
    EXPECT_EQ(leds[POWER].trigger_active, 0);
}

} // namespace
