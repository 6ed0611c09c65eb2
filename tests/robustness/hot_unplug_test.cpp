// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// LEDs unplugged while the plug-in holds their files. Runs inside
// "ledsim run" on hot_unplug.ini.
#include "board_files.h"
#include "led_ids.h"
#include "led_plugin.h"
#include "syslog_capture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sstream>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

// Zero means that the shell ran the command and the command itself succeeded. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ledsim(const std::string &arguments)
{
    ASSERT_EQ(system((std::string(LEDSIM_PATH) + " " + arguments).c_str()), 0) << arguments;
}

int led_files_open()
{
    int count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(fds)) {
            char link[300], target[4096];
            snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
            const ssize_t n = readlink(link, target, sizeof target - 1);
            // readlink adds no terminating NUL, so the length it returns bounds the string.
            // Entries that are not links, such as "." and "..", give -1 and are not counted.
            count += n > 0 && std::string(target, static_cast<size_t>(n)).rfind("/sys/", 0) == 0;
        }
        closedir(fds);
    }
    return count;
}

std::string failed_write(const std::string &file)
{
    return "Could not write file /sys/class/leds/" + file;
}

using writes = std::vector<std::string>;

class hot_unplug : public testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so no ledsim command is issued without a
    // simulated board.
    void SetUp() override
    {
        if (!getenv("LEDSIM_CONTROL"))
            GTEST_SKIP() << "not on a simulated board: run through ledsim run";
    }
    // Everything logged since the last call.
    static std::string new_messages()
    {
        // The text is copied before the log is cleared, so each check sees only the messages of
        // the calls just before it.
        const std::string text = to_string(logged());
        logged().clear();
        return text;
    }
};

// Three phases share one board: files held open while their LEDs vanish, a restart without those
// LEDs, and a restart after they return. Each relies on the state the one before left.
TEST_F(hot_unplug, held_files_fail_with_enodev_and_the_rest_keep_working)
{
    plugin_init();
    EXPECT_EQ(plugin_set_action(POWER, 2), 1);
    // Drops the writes made so far, so that the next comparison starts from an empty list.
    new_writes();
    ASSERT_EQ(new_messages(), "");

    ledsim("unplug power");
    ledsim("unplug status:green");
    new_writes();

    // The first channel that fails stops the walk over the LED.
    EXPECT_EQ(plugin_set_action(POWER, 0), 1);
    // Setting the action still returns 1: the plug-in found these channels at its start, and a
    // failed write does not change the result.
    EXPECT_EQ(new_writes(), writes{"power:red/brightness \"255\" = -1 ENODEV"});
    EXPECT_EQ(new_messages(), "<3> " + failed_write("power:red/brightness") + "\n");

    plugin_set_trigger(POWER, "timer", 0);
    EXPECT_EQ(new_writes(), writes{"power:red/trigger \"timer\" = -1 ENODEV"});
    EXPECT_EQ(new_messages(), "<3> " + failed_write("power:red/trigger") + "\n");

    EXPECT_EQ(plugin_set_action(STATUS_ALONE, 0), 1);
    // Red takes its 3 bytes, green fails, and blue is not tried although it is still plugged in.
    EXPECT_EQ(new_writes(), (writes{"status:red/brightness \"255\" = 3",
                                    "status:green/brightness \"255\" = -1 ENODEV"}));
    EXPECT_EQ(new_messages(), "<3> " + failed_write("status:green/brightness") + "\n");

    EXPECT_EQ(plugin_set_action(NETWORK, 2), 1);
    EXPECT_EQ(plugin_set_networkled_mode(1), 1);
    EXPECT_EQ(
        new_writes(),
        (writes{"network:red/brightness \"0\" = 1", "network:green/brightness \"255\" = 3",
                "network:blue/brightness \"0\" = 1", "network:red/trigger \"network_red\" = 11",
                "network:green/trigger \"network_green\" = 13",
                "network:blue/trigger \"network_blue\" = 12"}));
    EXPECT_EQ(new_messages(), "");

    // The redraw of every LED goes on past the dead ones, in table order.
    plugin_set_global_brightness(100);
    // Lit channels go from 255 to 100 and dark ones stay at 0. Status stops at green and power at
    // red, so neither reaches its blue channel, while network and status2 get all three writes.
    EXPECT_EQ(
        new_writes(),
        (writes{"status:red/brightness \"100\" = 3", "status:green/brightness \"100\" = -1 ENODEV",
                "power:red/brightness \"100\" = -1 ENODEV", "network:red/brightness \"0\" = 1",
                "network:green/brightness \"100\" = 3", "network:blue/brightness \"0\" = 1",
                "status2:red/brightness \"0\" = 1", "status2:green/brightness \"0\" = 1",
                "status2:blue/brightness \"0\" = 1"}));
    EXPECT_EQ(new_messages(), "<3> " + failed_write("status:green/brightness") + "\n<3> " +
                                  failed_write("power:red/brightness") + "\n");

    // A new start finds the unplugged LEDs absent.
    plugin_exit();
    // Leaving must also close the files of LEDs that no longer exist.
    EXPECT_EQ(led_files_open(), 0);
    plugin_init();
    EXPECT_EQ(new_messages(), "");
    EXPECT_EQ(leds[POWER].red_exist + leds[POWER].green_exist + leds[POWER].blue_exist, 0);
    // The weights 1, 2 and 4 tell the channels apart: 5 means red and blue are present and green
    // is absent.
    EXPECT_EQ(leds[STATUS].red_exist + leds[STATUS].green_exist * 2 + leds[STATUS].blue_exist * 4,
              5);
    // Now the result is 0, since the new start found no channel of this LED; earlier, with held
    // files, it was 1.
    EXPECT_EQ(plugin_set_action(POWER, 0), 0);
    EXPECT_EQ(new_messages(), "<3> leds[power].red_exist = 0\n<3> leds[power].green_exist = 0\n"
                              "<3> leds[power].blue_exist = 0\n<3> powerled not present\n");
    EXPECT_EQ(plugin_set_action(STATUS_ALONE, 6), 1);
    // An absent channel is skipped rather than failed, so the walk reaches blue. A write made by
    // the refused power action would show up in this list too.
    EXPECT_EQ(new_writes(),
              (writes{"status:red/brightness \"0\" = 1", "status:blue/brightness \"255\" = 3"}));
    EXPECT_EQ(new_messages(), "");

    // Plugged back in, they are found by the next start.
    plugin_exit();
    ledsim("plug power");
    ledsim("plug status:green");
    // Anything recorded while plugging is dropped, leaving only what the new start and the two
    // actions write.
    new_writes();
    plugin_init();
    EXPECT_EQ(plugin_set_action(POWER, 2), 1);
    EXPECT_EQ(plugin_set_action(STATUS_ALONE, 2), 1);
    // Both LEDs take all three channels again, green included, which shows that the restart opened
    // fresh files.
    EXPECT_EQ(new_writes(),
              (writes{"power:red/brightness \"0\" = 1", "power:green/brightness \"255\" = 3",
                      "power:blue/brightness \"0\" = 1", "status:red/brightness \"0\" = 1",
                      "status:green/brightness \"255\" = 3", "status:blue/brightness \"0\" = 1"}));
    EXPECT_EQ(new_messages(), "");
    plugin_exit();
    EXPECT_EQ(led_files_open(), 0);
}

} // namespace
