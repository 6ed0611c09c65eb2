// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The shipped plug-in, unmodified, driving the demonstration board.
// Runs inside "ledsim run" on boards/demo.ini.
#include "board_files.h"
#include "led_plugin.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// Expected trigger files are built from this list and compared whole, so its order and single
// spaces count. "timer" has to stay first: the trigger test skips it with OFFERED + 6, the length
// of "timer ".
const char *const OFFERED = "timer heartbeat network_red network_green network_blue wireless_red "
                            "wireless_green";

class plugin_on_demo : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("LEDSIM_CONTROL"))
            GTEST_SKIP() << "not on a simulated board: run through ledsim run";
        // Drops the writes made before this test, so that what new_writes() returns next was
        // written from plugin_init() on.
        new_writes();
        plugin_init();
    }
    void TearDown() override
    {
        // TearDown() runs even when SetUp() skipped the test; plugin_init() was not called then,
        // so there is nothing to exit.
        if (getenv("LEDSIM_CONTROL"))
            plugin_exit();
    }

    static std::string brightness(const std::string &led)
    {
        return contents(attribute_path(led, "brightness"));
    }
    static std::string trigger(const std::string &led)
    {
        return contents(attribute_path(led, "trigger"));
    }
};

TEST_F(plugin_on_demo, init_finds_the_board_as_described_and_writes_nothing)
{
    EXPECT_TRUE(new_writes().empty());
    EXPECT_EQ(brightness("power:green"), "255\n"); // as the board starts
    // The same indexes serve as the first argument of plugin_set_action(): 3 is the network LED,
    // 12 the mute LED.
    const led &network = leds[3], &wireless = leds[4], &tally = leds[6], &mute = leds[12];
    EXPECT_EQ(network.red_exist + network.green_exist + network.blue_exist, 3);
    EXPECT_EQ(network.trigger_support, 1);
    EXPECT_EQ(wireless.blue_exist, 0);
    EXPECT_EQ(tally.trigger_support, 0);
    EXPECT_EQ(mute.red_max_brightness, 1);
    EXPECT_EQ(leds[0].red_exist + leds[0].green_exist + leds[0].blue_exist, 0);
    EXPECT_EQ(leds[20].green_exist, 1);
}

TEST_F(plugin_on_demo, typical_request_lights_network_green)
{
    new_writes();
    EXPECT_EQ(plugin_set_action(3, 2), 1);
    // The number after each write is its byte count, 1 for "0" and 3 for "255". The unlit colours
    // are written too, as 0.
    EXPECT_EQ(new_writes(), (std::vector<std::string>{"network:red/brightness \"0\" = 1",
                                                      "network:green/brightness \"255\" = 3",
                                                      "network:blue/brightness \"0\" = 1"}));
    EXPECT_EQ(brightness("network:red"), "0\n");
    EXPECT_EQ(brightness("network:green"), "255\n");
    EXPECT_EQ(brightness("network:blue"), "0\n");

    EXPECT_EQ(plugin_set_action(12, 3), 1); // mute: on/off only
    EXPECT_EQ(brightness("mute:red"), "1\n");
    plugin_set_global_brightness(128);
    EXPECT_EQ(brightness("network:green"), "128\n");
    EXPECT_EQ(brightness("mute:red"), "0\n");
}

TEST_F(plugin_on_demo, trigger_reads_back_as_the_kernel_shows_it)
{
    // The last argument picks the colour: 3 is red, 2 green and, as in plugin_set_action() below,
    // 1 blue. Just red gets the timer here, so green still shows [none].
    plugin_set_trigger(2, "timer", 3);
    EXPECT_EQ(trigger("power:red"), std::string("none [timer] ") + (OFFERED + 6) + "\n");
    EXPECT_EQ(trigger("power:green"), std::string("[none] ") + OFFERED + "\n");

    EXPECT_EQ(plugin_set_networkled_mode(1), 1);
    EXPECT_NE(trigger("network:blue").find(" [network_blue] "), std::string::npos);
    // Setting a plain colour takes the LED back from its network trigger.
    EXPECT_EQ(plugin_set_action(3, 1), 1);
    EXPECT_EQ(trigger("network:blue"), std::string("[none] ") + OFFERED + "\n");

    // An unknown trigger is refused by the board, and the plug-in logs it.
    new_writes();
    plugin_set_trigger(2, "no_such_trigger", 2);
    const std::vector<std::string> writes = new_writes();
    // The first failure stops the walk: blue is not written.
    EXPECT_EQ(writes,
              (std::vector<std::string>{"power:red/trigger \"none\" = 4",
                                        "power:green/trigger \"no_such_trigger\" = -1 EINVAL"}));
}

} // namespace
