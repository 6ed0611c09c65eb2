// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "plugin_fixture.h"

#include <cstring>
#include <fcntl.h>

namespace {

using channel_files = plugin_test;

// Each position in names is both the index in leds and the record's id, so status2 is 20.
// Descriptors must start at -1, because 0 is a valid descriptor that a zeroed record would seem to
// own.
TEST_F(channel_files, table_before_init_holds_names_and_no_descriptors)
{
    const char *names[] = {
        "default",   "status",    "power",      "network", "wireless",      "audioconnector",
        "tally",     "amplifier", "indication", "dummy",   "battery",       "wifi",
        "mute",      "sd",        "helmet",     "charge",  "recording_top", "recording_front",
        "operation", "sata",      "status2"};
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(leds[i].name, names[i]);
        EXPECT_EQ(leds[i].id, i);
        EXPECT_EQ(leds[i].red_brightness_fd, -1);
        EXPECT_EQ(leds[i].blue_trigger_fd, -1);
        EXPECT_EQ(leds[i].red_brightness_path, nullptr);
        EXPECT_EQ(leds[i].trigger, nullptr);
        EXPECT_EQ(leds[i].green_exist, 0);
    }
    // The entry after the last record has no name; loops that walk leds until a null name rely on
    // it.
    EXPECT_EQ(leds[21].name, nullptr);
    EXPECT_EQ(plugin_get_global_brightness(), 255u);
}

// Without a second argument add_led makes all three channels, otherwise those its letters name:
// "rg" gives red and green. An absent channel must hold no descriptor.
TEST_F(channel_files, init_finds_channels_opens_files_and_writes_nothing)
{
    board.add_led("power").add_led("status", "rg").add_led("network", "b");
    plugin_init();

    struct expected {
        int index;
        int red, green, blue;
    } cases[] = {{POWER, 1, 1, 1},
                 {STATUS, 1, 1, 0},
                 {NETWORK, 0, 0, 1},
                 {DEFAULT, 0, 0, 0},
                 {STATUS2, 0, 0, 0}};
    for (const expected &c : cases) {
        const led &r = leds[c.index];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.red_exist, c.red);
        EXPECT_EQ(r.green_exist, c.green);
        EXPECT_EQ(r.blue_exist, c.blue);
        EXPECT_EQ(r.red_brightness_fd >= 0, c.red == 1);
        EXPECT_EQ(r.green_trigger_fd >= 0, c.green == 1);
        EXPECT_EQ(r.blue_trigger_fd >= 0, c.blue == 1);
        // This holds even for default, which has no channel here: an absent LED does not take
        // trigger support away.
        EXPECT_EQ(r.trigger_support, 1);
        EXPECT_EQ(r.trigger_active, 0);
        EXPECT_EQ(r.color, 0);
        EXPECT_EQ(r.trigger, nullptr);
    }
    EXPECT_STREQ(leds[POWER].green_brightness_path, "/sys/class/leds/power:green/brightness");
    EXPECT_STREQ(leds[POWER].blue_trigger_path, "/sys/class/leds/power:blue/trigger");
    // No sata LED is on the board, yet its path is filled in: paths are built for absent channels
    // too.
    EXPECT_STREQ(leds[SATA].red_brightness_path, "/sys/class/leds/sata:red/brightness");

    EXPECT_WRITES();
    EXPECT_LOGGED();
    EXPECT_EQ(board.read("power:red", "brightness"), "0\n");
    EXPECT_EQ(board.read("power:red", "trigger"), "[none] timer heartbeat\n");
}

// The brightness file decides whether a channel is present. Green keeps its trigger file, but that
// is not opened, and the gap is neither logged nor held against red and blue.
TEST_F(channel_files, a_kernel_led_without_a_brightness_file_is_no_channel)
{
    board.add_led("power");
    board.remove("power:green", "brightness");
    plugin_init();
    EXPECT_LOGGED();
    EXPECT_EQ(leds[POWER].green_exist, 0);
    EXPECT_EQ(leds[POWER].green_brightness_fd, -1);
    EXPECT_EQ(leds[POWER].green_trigger_fd, -1);
    EXPECT_EQ(leds[POWER].trigger_support, 1);

    plugin_set_action(POWER, 0);
    plugin_set_trigger(POWER, "timer", 0);
    EXPECT_WRITES({"power:red/brightness", "255"}, {"power:blue/brightness", "255"},
                  {"power:red/trigger", "timer"}, {"power:blue/trigger", "timer"});
    EXPECT_LOGGED();
}

TEST_F(channel_files, held_descriptors_are_write_only_synchronous_and_close_on_exec)
{
    board.add_led("power").add_led("tally", "g");
    plugin_init();
    for (const led *r : {&leds[POWER], &leds[TALLY]}) {
        for (int fd : {r->red_brightness_fd, r->green_brightness_fd, r->blue_brightness_fd,
                       r->red_trigger_fd, r->green_trigger_fd, r->blue_trigger_fd}) {
            // Tally has green alone, so its red and blue descriptors are -1 and have no flags to
            // read.
            if (fd == -1)
                continue;
            SCOPED_TRACE(fd);
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
            const int flags = fcntl(fd, F_GETFL);
            EXPECT_EQ(flags & O_ACCMODE, O_WRONLY);
            // On Linux O_SYNC contains the O_DSYNC bit, so a test for nonzero would also accept a
            // file opened with O_DSYNC alone.
            EXPECT_EQ(flags & O_SYNC, O_SYNC);
        }
    }
}

// A directory in place of a brightness file passes the existence check but cannot be opened for
// writing. Files open in the order red, green, blue: power fails at red and gets no descriptor,
// status keeps red and fails at green. The log follows the table, status (1) before power (2).
TEST_F(channel_files, failed_brightness_open_stops_the_records_later_opens)
{
    board.add_led("power").add_led("status", "rb").add("status:green", "100\n");
    board.make_directory("power:red", "brightness");
    board.make_directory("status:green", "brightness");
    plugin_init();

    EXPECT_LOGGED({LOG_ERR, "Could not open file /sys/class/leds/status:green/brightness"},
                  {LOG_ERR, "Could not open file /sys/class/leds/power:red/brightness"});
    EXPECT_EQ(leds[POWER].red_exist, 1); // the file exists, it only fails to open
    EXPECT_EQ(leds[POWER].red_brightness_fd, -1);
    EXPECT_EQ(leds[POWER].green_brightness_fd, -1);
    EXPECT_EQ(leds[POWER].blue_brightness_fd, -1);
    EXPECT_GE(leds[STATUS].red_brightness_fd, 0);
    EXPECT_EQ(leds[STATUS].blue_brightness_fd, -1);
    EXPECT_EQ(leds[STATUS].green_max_brightness, 100); // maxima are read all the same

    // Every colour write then fails on red and writes nothing.
    forget();
    // The call still returns 1: its result does not report a failed write.
    EXPECT_EQ(plugin_set_action(POWER, 0), 1);
    EXPECT_WRITES();
    EXPECT_LOGGED({LOG_ERR, "Could not write file /sys/class/leds/power:red/brightness"});
}

// Triggers work for a whole record or not at all. Red's trigger file can be opened but green's is
// missing, so all three trigger descriptors end as -1 and the paths are released, while the
// brightness descriptors stay in use.
TEST_F(channel_files, failed_trigger_open_is_informational_and_takes_trigger_support_away)
{
    board.add_led("power").add_led("network");
    board.remove("power:green", "trigger");
    plugin_init();

    EXPECT_LOGGED({LOG_INFO, "Could not open file /sys/class/leds/power:green/trigger"});
    const led &power = leds[POWER];
    EXPECT_EQ(power.trigger_support, 0);
    EXPECT_EQ(power.red_trigger_fd, -1);
    EXPECT_EQ(power.green_trigger_fd, -1);
    EXPECT_EQ(power.blue_trigger_fd, -1);
    EXPECT_EQ(power.red_trigger_path, nullptr);
    EXPECT_EQ(power.blue_trigger_path, nullptr);
    EXPECT_GE(power.blue_brightness_fd, 0);
    EXPECT_EQ(leds[NETWORK].trigger_support, 1);
    // Three brightness files of power, six files of network: red's trigger
    // file was closed again.
    EXPECT_EQ(board.open_files(), 3 + 6);
}

// The host's openlog decides the facility: each message carries its
// priority alone. (The fixture checks that the log is never configured.)
TEST_F(channel_files, every_message_is_logged_at_its_priority_alone)
{
    // The missing trigger file of sata gives the one informational message. The missing
    // max_brightness of battery, the failed write to power and the null trigger name are among the
    // errors.
    board.add_led("power").add_led("sata").add_led("battery", "r");
    board.remove("sata:green", "trigger");
    board.remove("battery:red", "max_brightness");
    board.link_to_dev_full("power:red", "brightness");
    plugin_init();
    plugin_set_action(POWER, 0);
    plugin_set_action(TALLY, 0);
    plugin_set_action(WIRELESS, 0);
    plugin_set_trigger(SATA, "timer", 0);
    plugin_set_trigger(POWER, nullptr, 0);
    plugin_set_action(-1, 0);
    plugin_set_networkled_mode(1);

    int informational = 0;
    for (const log_line &line : logged()) {
        SCOPED_TRACE(line.text);
        EXPECT_TRUE(line.priority == LOG_ERR || line.priority == LOG_INFO) << line.priority;
        informational += line.priority == LOG_INFO;
    }
    EXPECT_EQ(logged().size(), 12u); // from plugin_init, led_present, the operations, a write
    EXPECT_EQ(informational, 1);
}

struct max_case {
    const char *text;
    int expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// max_case; without it a failing case would be shown as raw bytes.
void PrintTo(const max_case &c, std::ostream *out)
{
    *out << '"' << c.text << "\" -> " << c.expected;
}

class max_brightness : public plugin_test, public testing::WithParamInterface<max_case> {};

// A number outside 1 to 255 leaves the maximum at 255, without a log line. A maximum of 0 would
// scale every component to 0, and the channel could never light.
TEST_P(max_brightness, only_1_to_255_is_taken)
{
    board.add("battery:red", GetParam().text);
    plugin_init();
    EXPECT_EQ(leds[BATTERY].red_max_brightness, GetParam().expected);
    EXPECT_LOGGED();
}

// Leading blanks, a plus sign and trailing text are accepted. Numbers are decimal: 010 is 10, and
// 0x20 stops at the x, giving 0, which is out of range. The last text has 15 blanks, so a 16-byte
// read ends after the 1 of 123.
INSTANTIATE_TEST_SUITE_P(
    texts, max_brightness,
    testing::Values(max_case{"1\n", 1}, max_case{"255\n", 255}, max_case{"100", 100},
                    max_case{"  42\n", 42}, max_case{"+7\n", 7}, max_case{"300\n", 255},
                    max_case{"256\n", 255}, max_case{"0\n", 255}, max_case{"-5\n", 255},
                    max_case{"abc\n", 255}, max_case{"", 255},
                    max_case{"99999999999999999999\n", 255}, max_case{"010\n", 10},
                    max_case{"0x20\n", 255}, max_case{"12abc", 12},
                    // 16 bytes, all read; of 19, the first 16 only
                    max_case{"              42", 42}, max_case{"               123\n", 1}),
    [](const testing::TestParamInfo<max_case> &param) {
        // Test names may hold only letters, digits and underscores and must be unique, so the
        // index stands in for the text.
        return "case" + std::to_string(param.index);
    });

// The two failures have their own messages: a directory opens for reading but read fails with
// EISDIR, while a missing file already fails in open with ENOENT. Both keep 255 instead of the 7
// given first.
TEST_F(channel_files, unreadable_max_brightness_leaves_255_and_logs_the_system_error)
{
    board.add("battery:red", "7\n").add("battery:green", "7\n");
    board.make_directory("battery:red", "max_brightness");
    board.remove("battery:green", "max_brightness");
    plugin_init();

    EXPECT_LOGGED({LOG_ERR, "Read /sys/class/leds/battery:red/max_brightness failed: " +
                                std::string(strerror(EISDIR))},
                  {LOG_ERR, "Could not open file /sys/class/leds/battery:green/max_brightness(" +
                                std::string(strerror(ENOENT)) + ")"});
    EXPECT_EQ(leds[BATTERY].red_max_brightness, 255);
    EXPECT_EQ(leds[BATTERY].green_max_brightness, 255);
}

// The value written is component * maximum / 255, rounded down: 200 * 100 / 255 is 78.4, written
// as 78, and with a maximum of 1 even 254 gives 0. Each case has its own LED because plugin_init
// reads the maxima.
TEST_F(channel_files, components_scale_to_each_channels_maximum)
{
    struct {
        const char *max;
        unsigned component;
        const char *written;
    } cases[] = {{"255", 255, "255"}, {"1", 255, "1"},    {"1", 254, "0"},
                 {"1", 128, "0"},     {"100", 200, "78"}, {"100", 0, "0"}};
    const std::string leds_used[] = {"default", "status", "power", "network", "tally", "amplifier"};
    for (size_t i = 0; i < std::size(cases); ++i)
        board.add(leds_used[i] + ":red", std::string(cases[i].max) + "\n");
    plugin_init();
    // These are the table indices of leds_used in the same order, so the two lists must change
    // together. Code 3 lights red alone, with the global brightness as its component.
    for (int index : {0, 1, 2, 3, 6, 7})
        plugin_set_action(index, 3);

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(leds_used[i]);
        forget();
        plugin_set_global_brightness(cases[i].component);
        EXPECT_EQ(board.read(leds_used[i] + ":red", "brightness"), cases[i].written);
    }
}

// Every value a channel of maximum 255 can be given, as the digits alone.
TEST_F(channel_files, every_value_is_written_as_its_decimal_digits)
{
    board.add_led("network", "r");
    start();
    plugin_set_action(NETWORK, 3);
    // Brightness is 255 after init, so starting at 0 makes each pass a real change that must cause
    // exactly one write.
    for (unsigned value = 0; value <= 255; ++value) {
        forget();
        plugin_set_global_brightness(value);
        EXPECT_WRITES({"network:red/brightness", std::to_string(value)});
    }
}

// /dev/full opens normally and fails each write with ENOSPC, so the fault shows up in the write
// and not in plugin_init. Red is written, green fails and blue is not tried, for brightness and
// trigger files alike.
TEST_F(channel_files, failed_write_stops_the_later_channels)
{
    board.add_led("power");
    board.link_to_dev_full("power:green", "brightness");
    board.link_to_dev_full("power:green", "trigger");
    start();

    plugin_set_action(POWER, 0);
    plugin_set_trigger(POWER, "timer", 0);
    EXPECT_WRITES({"power:red/brightness", "255"}, {"power:red/trigger", "timer"});
    EXPECT_LOGGED({LOG_ERR, "Could not write file /sys/class/leds/power:green/brightness"},
                  {LOG_ERR, "Could not write file /sys/class/leds/power:green/trigger"});
}

// Repeated rounds expose a descriptor that plugin_exit leaves open. Network lacks a trigger file,
// so a record that gave up its triggers at init is released too, and power has a trigger name to
// release in each round.
TEST_F(channel_files, exit_closes_and_releases_everything_and_can_repeat)
{
    board.add_led("power").add_led("status", "b").add_led("network", "rg");
    board.remove("network:red", "trigger");
    for (int round = 0; round < 20; ++round) {
        plugin_init();
        plugin_set_trigger(POWER, "timer", 2);
        plugin_set_global_brightness(40);
        plugin_exit();
        ASSERT_EQ(board.open_files(), 0) << "round " << round;
    }
    for (int i = 0; leds[i].name; ++i) {
        SCOPED_TRACE(leds[i].name);
        const led &r = leds[i];
        for (int fd : {r.red_brightness_fd, r.green_brightness_fd, r.blue_brightness_fd,
                       r.red_trigger_fd, r.green_trigger_fd, r.blue_trigger_fd})
            EXPECT_EQ(fd, -1);
        for (const char *s : std::initializer_list<const char *>{
                 r.red_brightness_path, r.green_brightness_path, r.blue_brightness_path,
                 r.red_trigger_path, r.green_trigger_path, r.blue_trigger_path, r.trigger})
            EXPECT_EQ(s, nullptr);
    }
    // What the record learnt stays until the next init.
    EXPECT_EQ(leds[POWER].green_exist, 1);
    EXPECT_EQ(leds[POWER].color, 2);
    EXPECT_EQ(leds[NETWORK].trigger_support, 0);
    EXPECT_EQ(plugin_get_global_brightness(), 40u);

    // A second exit finds nothing to close, and stray calls write nothing.
    plugin_exit();
    EXPECT_EQ(board.open_files(), 0);
    forget();
    plugin_set_action(POWER, 0);
    // From 40 the brightness falls to 0 and rises to 9, so both changes are tried with the
    // descriptors closed.
    plugin_set_global_brightness(0);
    plugin_set_global_brightness(9);
    plugin_set_networkled_mode(1);
    EXPECT_WRITES();
    EXPECT_LOGGED();
}

// plugin_exit leaves colour and brightness in place, so the second plugin_init must reset them:
// brightness 10 goes back to 255 and the colour to 0.
TEST_F(channel_files, init_again_starts_from_scratch)
{
    board.add_led("power");
    start();
    plugin_set_trigger(POWER, "timer", 7);
    plugin_set_global_brightness(10);
    plugin_exit();
    plugin_init();
    EXPECT_EQ(plugin_get_global_brightness(), 255u);
    EXPECT_EQ(leds[POWER].color, 0);
    EXPECT_EQ(leds[POWER].trigger_active, 0);
    EXPECT_EQ(leds[POWER].trigger, nullptr);
}

TEST_F(channel_files, green_powerled_control_changes_nothing)
{
    board.add_led("power");
    start();
    plugin_set_action(POWER, 5);
    forget();
    // Room for the 21 named records and the terminator. memcmp compares the pointers in them, not
    // the strings they point to.
    unsigned char before[sizeof(led) * 22];
    memcpy(before, leds, sizeof before);

    plugin_set_green_powerled_control();
    EXPECT_EQ(memcmp(before, leds, sizeof before), 0);
    EXPECT_WRITES();
    EXPECT_LOGGED();
}

} // namespace
