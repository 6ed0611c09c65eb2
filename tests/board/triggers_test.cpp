// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The board's triggers over time. Runs inside "ledsim run --virtual-clock"
// on triggers.ini: the board's time moves only when a case advances it, so
// every edge falls at an exact time (the kernel's timers tick every 4 ms,
// and round each delay up to whole ticks).
#include "board_files.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lines = std::vector<std::string>;

// Cases share one board and one growing trace, so a case leaves its LEDs and the clock as they are
// for the next. Each works on LEDs of its own and compares times relative to its own start.
class board_triggers : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("LEDSIM_CONTROL"))
            GTEST_SKIP() << "not on a simulated board: run through ledsim run";
        // The board's clock is not reset between cases, so the current time becomes this case's
        // zero. The timeline() call after it throws away its result: it only marks the lines of
        // earlier cases as seen.
        start_ms = board_ms;
        timeline();
    }

    // Case code moves time through here and not through ledsim("advance ..."), because board_ms
    // must stay equal to the board's clock. If it lagged, each later "+N" would be too large.
    static void advance(long ms)
    {
        ASSERT_EQ(ledsim("advance " + std::to_string(ms)), 0);
        board_ms += ms;
    }
    static int ledsim(const std::string &arguments)
    {
        return system((std::string(LEDSIM_PATH) + " " + arguments).c_str());
    }
    // A write counts as done only if every byte was taken; a short count or a negative errno fails
    // the case.
    static void put(const std::string &led, const char *file, const std::string &bytes)
    {
        ASSERT_EQ(write_file(attribute_path(led, file), bytes), static_cast<int>(bytes.size()))
            << led << "/" << file << " <- " << bytes;
    }

    // The trace's "shows" lines since the last call, their times in
    // milliseconds since the case began.
    lines timeline()
    {
        lines shown;
        std::istringstream trace(trace_text());
        size_t index = 0;
        // The index counts every line of the trace, of whatever kind, since the whole text is read
        // again at each call and trace_lines_seen is a position in it.
        for (std::string line; std::getline(trace, line); ++index) {
            const size_t space = line.find(' ');
            if (index < trace_lines_seen || line.compare(space, 7, " shows ") != 0)
                continue;
            // Rounding to whole microseconds first keeps a decimal fraction from falling just
            // under its millisecond. In a case begun at 1300 ms, "1.304000" gives 1304000 us, then
            // 1304 - 1300, so "+4".
            const long us = std::lround(std::stod(line.substr(0, space)) * 1e6);
            shown.push_back("+" + std::to_string(us / 1000 - start_ms) + line.substr(space));
        }
        trace_lines_seen = index;
        return shown;
    }

    long start_ms = 0;
    // Static, since the framework builds a new fixture object for each case while the board and
    // its trace carry on. Both start at 0, matching a board that started together with this
    // process.
    static inline long board_ms = 0;
    static inline size_t trace_lines_seen = 0;
};

TEST_F(board_triggers, the_trace_begins_with_what_every_led_shows)
{
    std::istringstream trace(trace_text());
    lines first;
    // The size is tested before getline, so reading ends after the header and ten LEDs. These
    // lines head the trace, so the check holds whatever cases ran before.
    for (std::string line; first.size() < 11 && std::getline(trace, line);)
        first.push_back(line);
    EXPECT_EQ(first, (lines{
                         "ledsim-trace 2",
                         "0.000000 shows blink:red 0/255 none by board",
                         "0.000000 shows beat:red 0/255 none by board",
                         "0.000000 shows shot:red 0/255 none by board",
                         "0.000000 shows steps:red 0/100 none by board",
                         "0.000000 shows ramp:red 0/100 none by board",
                         "0.000000 shows net:green 0/255 none by board",
                         "0.000000 shows gone:red 5/255 none by board",
                         "0.000000 shows lit:red 9/255 none by board",
                         "0.000000 shows files:red 0/255 none by board",
                         "0.000000 shows started:red 255/255 default-on by board",
                     }));
}

// The unwritten delays are 500 ms each. Writing delay_on at 1100, while lit, brings the dark edge
// forward to 1104; after that it is 500 dark and 100 lit. The 50 written at 1800 falls in a dark
// phase and shows at 2204. The 0 at 2300 removes the trigger, and the last 1000 ms show that no
// edge follows.
TEST_F(board_triggers, timer_blinks_on_its_delays_and_a_new_brightness_waits_for_the_next_light)
{
    put("blink:red", "trigger", "timer");
    advance(1100);
    EXPECT_EQ(contents(attribute_path("blink:red", "brightness")), "255\n"); // reads follow it
    put("blink:red", "delay_on", "100");                                     // restarts it
    advance(700);
    put("blink:red", "brightness", "50");
    advance(500);
    put("blink:red", "brightness", "0");
    advance(1000);
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows blink:red 0/255 timer by write",
                              "+4 shows blink:red 255/255 timer by kernel",
                              "+504 shows blink:red 0/255 timer by kernel",
                              "+1004 shows blink:red 255/255 timer by kernel",
                              "+1104 shows blink:red 0/255 timer by kernel",
                              "+1604 shows blink:red 255/255 timer by kernel",
                              "+1704 shows blink:red 0/255 timer by kernel",
                              "+2204 shows blink:red 50/255 timer by kernel",
                              "+2300 shows blink:red 0/255 none by write",
                          }));
}

// Each flash lasts 72 ms, or 18 ticks. The second starts 312 ms after the first, and the next
// period at 1260. Stopping at 1300 catches the LED lit, so the removal itself has to turn it off.
TEST_F(board_triggers, heartbeat_flashes_twice_a_period_of_an_idle_machine)
{
    put("beat:red", "trigger", "heartbeat");
    advance(1300);
    put("beat:red", "trigger", "none");
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows beat:red 255/255 heartbeat by write",
                              "+72 shows beat:red 0/255 heartbeat by kernel",
                              "+312 shows beat:red 255/255 heartbeat by kernel",
                              "+384 shows beat:red 0/255 heartbeat by kernel",
                              "+1260 shows beat:red 255/255 heartbeat by kernel",
                              "+1300 shows beat:red 0/255 none by write",
                          }));
}

TEST_F(board_triggers, oneshot_blinks_once_a_shot_and_a_shot_under_way_absorbs_another)
{
    put("shot:red", "trigger", "oneshot");
    put("shot:red", "delay_on", "100");
    put("shot:red", "delay_off", "200");
    put("shot:red", "shot", "1");
    advance(150);
    put("shot:red", "shot", "1");
    // The first shot holds until 304: lit from 4 to 104, then dark for its 200 ms delay_off. The
    // shot at 150 falls inside that and adds no edge; the one at 400 comes after it and lights at
    // 404.
    advance(250);
    put("shot:red", "shot", "1");
    advance(1000);
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows shot:red 0/255 oneshot by write",
                              "+4 shows shot:red 255/255 oneshot by kernel",
                              "+104 shows shot:red 0/255 oneshot by kernel",
                              "+404 shows shot:red 255/255 oneshot by kernel",
                              "+504 shows shot:red 0/255 oneshot by kernel",
                          }));
}

TEST_F(board_triggers, pattern_steps_repeat_and_stop_and_ramps_every_50_ms)
{
    put("steps:red", "trigger", "pattern");
    // Pairs of brightness and duration. A pair of 0 ms jumps to its brightness at once, so this is
    // 100 for 200 ms, then 0 for 200 ms, without a ramp. Two rounds end by 804, and the rest of
    // the 1000 ms stays quiet.
    put("steps:red", "pattern", "100 200 100 0 0 200 0 0");
    put("steps:red", "repeat", "2");
    advance(1000);
    put("ramp:red", "trigger", "pattern");
    // Without 0 ms pairs the brightness slides from 0 to 100 and back, 100 ms each way. A 50 ms
    // step takes 13 ticks, 52 ms, giving 50 at 1056 and 100 at 1108. The step at 1160 still shows
    // 100 and so leaves no line, which is why the next comes at 1212.
    put("ramp:red", "pattern", "0 100 100 100");
    advance(330);
    put("ramp:red", "trigger", "none");
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows steps:red 0/100 pattern by write",
                              "+4 shows steps:red 100/100 pattern by kernel",
                              "+204 shows steps:red 0/100 pattern by kernel",
                              "+404 shows steps:red 100/100 pattern by kernel",
                              "+604 shows steps:red 0/100 pattern by kernel",
                              "+1000 shows ramp:red 0/100 pattern by write",
                              "+1056 shows ramp:red 50/100 pattern by kernel",
                              "+1108 shows ramp:red 100/100 pattern by kernel",
                              "+1212 shows ramp:red 50/100 pattern by kernel",
                              "+1264 shows ramp:red 0/100 pattern by kernel",
                              "+1330 shows ramp:red 0/100 none by write",
                          }));
}

TEST_F(board_triggers, device_trigger_blinks_once_for_activity)
{
    put("net:green", "trigger", "network_green");
    // The number is the blink's length: 50 ms rounds up to 52, so lit at 4 and dark at 56. The
    // later 100 is 25 whole ticks and stays exact, 224 to 324.
    ASSERT_EQ(ledsim("activity network_green 50"), 0);
    advance(20);
    ASSERT_EQ(ledsim("activity network_green"), 0); // during the blink: absorbed
    advance(200);
    ASSERT_EQ(ledsim("activity network_green 100"), 0);
    advance(300);
    // Activity can be reported only for a device's trigger: a known trigger of another kind and an
    // unknown name both fail, and neither adds a line to the timeline.
    EXPECT_NE(ledsim("activity timer 50 2>/dev/null"), 0);
    EXPECT_NE(ledsim("activity nosuch 50 2>/dev/null"), 0);
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows net:green 0/255 network_green by write",
                              "+4 shows net:green 255/255 network_green by kernel",
                              "+56 shows net:green 0/255 network_green by kernel",
                              "+224 shows net:green 255/255 network_green by kernel",
                              "+324 shows net:green 0/255 network_green by kernel",
                          }));
}

TEST_F(board_triggers, an_unplugged_led_goes_dark_and_comes_back_as_described)
{
    // This LED is already lit at 5, so the blink begins by going dark at 4, where one starting
    // from 0 would light.
    put("gone:red", "trigger", "timer");
    advance(10);
    ASSERT_EQ(ledsim("unplug gone"), 0);
    // A second without the LED shows that its blink ended with the unplugging: no edge falls
    // between 10 and 1010.
    advance(1000);
    ASSERT_EQ(ledsim("plug gone"), 0);
    put("lit:red", "trigger", "default-on");
    EXPECT_EQ(timeline(), (lines{
                              "+0 shows gone:red 5/255 timer by write",
                              "+4 shows gone:red 0/255 timer by kernel",
                              "+10 shows gone:red 0/255 none by board",
                              "+1010 shows gone:red 5/255 none by board",
                              "+1010 shows lit:red 255/255 default-on by write",
                          }));
}

TEST_F(board_triggers, trigger_files_come_and_go_with_their_trigger)
{
    const std::string delay_on = attribute_path("files:red", "delay_on");
    EXPECT_EQ(contents(delay_on), "-ENOENT");
    put("files:red", "trigger", "oneshot");
    EXPECT_EQ(open_file(attribute_path("files:red", "shot"), O_RDONLY), -EACCES); // write-only
    put("files:red", "trigger", "timer");
    const int held = open_file(delay_on, O_WRONLY);
    const int brightness = open_file(attribute_path("files:red", "brightness"), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_GE(brightness, 0);
    EXPECT_EQ(write_fd(held, "100"), 3);
    struct stat before, held_after, anew, anew_again;
    // Taken before the trigger is set again, so that the held file's inode can be compared with
    // that of its successor.
    ASSERT_EQ(fstat(held, &before), 0);
    put("files:red", "trigger", "timer"); // set again: its files are made anew
    EXPECT_EQ(write_fd(held, "100"), -ENODEV);
    // The 100 written earlier went with the old files; the new ones start from the default.
    EXPECT_EQ(contents(delay_on), "500\n");
    // The held file keeps what it was, as a kernfs node held open does;
    // the file made anew is another inode, the same at every lookup.
    ASSERT_EQ(fstat(held, &held_after), 0);
    EXPECT_EQ(held_after.st_mode, S_IFREG | 0644);
    EXPECT_EQ(held_after.st_size, 4096);
    EXPECT_EQ(held_after.st_ino, before.st_ino);
    ASSERT_EQ(stat(delay_on.c_str(), &anew), 0);
    ASSERT_EQ(stat(delay_on.c_str(), &anew_again), 0);
    EXPECT_NE(anew.st_ino, before.st_ino);
    EXPECT_EQ(anew_again.st_ino, anew.st_ino);
    // Brightness 0 removes the timer and with it delay_on, though this descriptor was opened
    // before the trigger was set again and still works.
    EXPECT_EQ(write_fd(brightness, "0"), 1); // the class files stay
    EXPECT_EQ(contents(delay_on), "-ENOENT");
    EXPECT_EQ(fstat(held, &held_after), 0);
    close(held);
    close(brightness);
}

} // namespace
