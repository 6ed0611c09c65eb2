// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The board's kernel LED class semantics, through ordinary file
// operations. Runs inside "ledsim run" on semantics.ini.
#include "board_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class board_semantics : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("LEDSIM_CONTROL"))
            GTEST_SKIP() << "not on a simulated board: run through ledsim run";
    }
};

std::string ledsim(const std::string &arguments)
{
    return std::string(LEDSIM_PATH) + " " + arguments;
}

std::string error_name(int result)
{
    return result < 0 ? std::string("-") + strerrorname_np(-result) : std::to_string(result);
}

// The names a directory held open lists, dot entries too ("." and "..").
std::string listing_of(DIR *dir, bool with_dots)
{
    std::string names;
    while (const dirent *entry = readdir(dir)) {
        if (with_dots || entry->d_name[0] != '.')
            names += std::string(entry->d_name) + " ";
    }
    return names;
}

std::string listing(const std::string &path)
{
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return "-" + std::string(strerrorname_np(errno));
    const std::string names = listing_of(dir, false);
    closedir(dir);
    return names;
}

// In order, on one LED each: every case starts from what the one before left.
struct write_case {
    const char *led;
    const char *file;
    std::string bytes;
    off_t offset;
    int result;
    const char *reads_back;
};

TEST_F(board_semantics, writes_replace_the_value_as_the_kernel_takes_it)
{
    const write_case cases[] = {
        {"numbers:red", "brightness", "42", 0, 2, "42\n"},
        {"numbers:red", "brightness", "7\n", 0, 2, "7\n"},
        {"numbers:red", "brightness", "9", 10, 1, "9\n"}, // offset ignored
        {"numbers:red", "brightness", "+8", 0, 2, "8\n"},
        {"numbers:red", "brightness", "255", 0, 3, "100\n"}, // clamped
        {"numbers:red", "brightness", "18446744073709551615", 0, 20, "100\n"},
        {"numbers:red", "brightness", "18446744073709551616", 0, -ERANGE, "100\n"},
        {"numbers:red", "brightness", "abc", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", "-1", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", " 5", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", "5 ", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", "5\n\n", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", "0x10", 0, -EINVAL, "100\n"},
        {"numbers:red", "brightness", "", 0, 0, "100\n"},
        {"numbers:red", "brightness", std::string("3\0junk", 6), 0, 6, "3\n"},
        // One page at most: the rest would come as a write of its own.
        {"numbers:red", "brightness", std::string(4095, '0') + "12", 0, 4096, "1\n"},
        {"numbers:red", "brightness", "2" + std::string(4096, ' '), 0, -EINVAL, "1\n"},
        {"numbers:red", "max_brightness", "50", 0, -EACCES, "100\n"},
        {"onoff:red", "brightness", "255", 0, 3, "1\n"},
        {"onoff:red", "brightness", "0", 0, 1, "0\n"},
        {"triggers:red", "trigger", "timer\n", 0, 6, "none [timer] heartbeat\n"},
        {"triggers:red", "trigger", "heartbeat", 5, 9, "none timer [heartbeat]\n"},
        {"triggers:red", "trigger", "bogus", 0, -EINVAL, "none timer [heartbeat]\n"},
        {"triggers:red", "trigger", "timer\n\n", 0, -EINVAL, "none timer [heartbeat]\n"},
        {"triggers:red", "trigger", "Timer", 0, -EINVAL, "none timer [heartbeat]\n"},
        {"triggers:red", "trigger", "none" + std::string(4096, '\n'), 0, -EINVAL,
         "none timer [heartbeat]\n"},
        {"triggers:red", "trigger", "none\n", 0, 5, "[none] timer heartbeat\n"},
        // Under a trigger: a non-zero brightness keeps it (while blinking
        // it waits for the LED to light next, and the board's time stands
        // still here), 0 removes it, and a change of trigger turns the LED
        // off. A blink remembers its brightness across triggers.
        {"interplay:red", "brightness", "9", 0, 1, "9\n"},
        {"interplay:red", "trigger", "timer", 0, 5, "none [timer] heartbeat\n"},
        {"interplay:red", "brightness", "12", 0, 2, "9\n"},
        {"interplay:red", "trigger", "timer", 0, 5, "none [timer] heartbeat\n"},
        {"interplay:red", "brightness", "0", 0, 1, "0\n"},
        {"interplay:red", "trigger", "[none] timer heartbeat\n", 0, -EINVAL,
         "[none] timer heartbeat\n"},
        {"interplay:red", "brightness", "30", 0, 2, "30\n"},
        {"interplay:red", "trigger", "heartbeat", 0, 9, "none timer [heartbeat]\n"},
        // Lit at the 12 that waited under the timer.
        {"interplay:red", "brightness", "31", 0, 2, "12\n"},
        {"interplay:red", "trigger", "timer", 0, 5, "none [timer] heartbeat\n"},
        {"interplay:red", "brightness", "", 0, 0, "0\n"}, // turned off by the change
        {"interplay:red", "trigger", "none", 0, 4, "[none] timer heartbeat\n"},
    };
    for (const write_case &c : cases) {
        const std::string path = attribute_path(c.led, c.file);
        SCOPED_TRACE(path + " <- \"" + c.bytes + "\"");
        EXPECT_EQ(error_name(write_file(path, c.bytes, c.offset)), error_name(c.result));
        EXPECT_EQ(contents(path), c.reads_back);
    }
}

TEST_F(board_semantics, maximum_is_read_only_even_for_root_and_files_read_as_sysfs_does)
{
    const std::string max = attribute_path("numbers:red", "max_brightness");
    EXPECT_EQ(error_name(open_file(max, O_WRONLY)), "-EACCES");
    EXPECT_EQ(error_name(open_file(max, O_RDWR)), "-EACCES");

    struct stat st;
    ASSERT_EQ(stat(max.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(st.st_size, 4096);
    ASSERT_EQ(stat(attribute_path("numbers:red", "brightness").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // kernfs's order (by name hash), as the differential test shows it.
    EXPECT_EQ(listing("/sys/class/leds/numbers:red"),
              "uevent brightness power device trigger subsystem max_brightness ");
    EXPECT_EQ(listing("/sys/class/leds/notrigger:red"),
              "uevent brightness power device subsystem max_brightness ");
    EXPECT_EQ(contents(attribute_path("notrigger:red", "trigger")), "-ENOENT");
    EXPECT_EQ(contents(attribute_path("absent:red", "brightness")), "-ENOENT");

    // A shell's redirection truncates first.
    EXPECT_EQ(system("echo 6 > /sys/class/leds/numbers:red/brightness"), 0);
    EXPECT_EQ(contents(attribute_path("numbers:red", "brightness")), "6\n");
}

// sysfs makes a file's text at the read from offset 0 and serves the rest
// of that text to the reads after it: a reader taking a byte at a time (as
// a shell's "read" does) sees one value, never half of two.
TEST_F(board_semantics, reads_after_the_first_go_on_in_the_text_it_showed)
{
    const std::string brightness = attribute_path("numbers:red", "brightness");
    ASSERT_EQ(write_file(brightness, "5"), 1);
    const int fd = open_file(brightness, O_RDONLY);
    ASSERT_GE(fd, 0);
    char byte[2] = {};
    EXPECT_EQ(pread(fd, byte, 1, 0), 1);
    EXPECT_EQ(byte[0], '5');
    ASSERT_EQ(write_file(brightness, "42"), 2);
    EXPECT_EQ(pread(fd, byte, 2, 1), 1);
    EXPECT_EQ(byte[0], '\n') << "the second byte of \"5\\n\", not of \"42\\n\"";
    EXPECT_EQ(pread(fd, byte, 2, 0), 2);
    EXPECT_EQ(std::string(byte, 2), "42") << "a read from 0 shows the value anew";
    close(fd);
}

// The commands of the project's udev rule, on the device path it is given:
// root's group "leds" is any group (here 4321); anyone else's command can
// give a file only to its own group, the one id mapped for it.
TEST_F(board_semantics, the_udev_rule_gives_brightness_and_trigger_to_a_group_that_may_write)
{
    const gid_t group = getuid() == 0 ? 4321 : getgid();
    const std::string device = "/sys/devices/platform/leds/leds/triggers:red";
    const std::string command = "chgrp " + std::to_string(group) + " " + device + "/brightness " +
                                device + "/trigger && chmod g+w " + device + "/brightness " +
                                device + "/trigger";
    ASSERT_EQ(system(command.c_str()), 0);
    for (const char *file : {"brightness", "trigger"}) {
        SCOPED_TRACE(file);
        struct stat st;
        ASSERT_EQ(stat(attribute_path("triggers:red", file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(st.st_gid, group);
    }
    EXPECT_EQ(write_file(attribute_path("triggers:red", "trigger"), "timer"), 5);
    struct stat st;
    ASSERT_EQ(stat(attribute_path("triggers:red", "delay_on").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a trigger's files come with sysfs's modes";
    EXPECT_EQ(write_file(attribute_path("triggers:red", "trigger"), "none"), 4);
    ASSERT_EQ(stat(attribute_path("triggers:red", "brightness").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u) << "brightness outlives the trigger";
    EXPECT_EQ(st.st_gid, group);
}

TEST_F(board_semantics, injected_faults_fail_the_operation_they_name)
{
    struct fault_case {
        const char *led;
        const char *file;
        int flags;
        const char *bytes; // null: read
        const char *result;
    } cases[] = {
        {"locked:red", "brightness", O_WRONLY, "1", "-EACCES"},
        {"locked:red", "brightness", O_RDONLY, nullptr, "-EACCES"},
        {"locked:red", "trigger", O_WRONLY, "timer", "5"},
        {"broken:red", "brightness", O_WRONLY, "1", "-EIO"},
        {"broken:red", "trigger", O_WRONLY, "timer", "-EIO"},
        {"broken:red", "brightness", O_RDONLY, nullptr, "2"},
        {"oddmax:red", "max_brightness", O_RDONLY, nullptr, "4"},
        {"unreadable:red", "max_brightness", O_RDONLY, nullptr, "-EIO"},
        {"unreadable:red", "brightness", O_RDONLY, nullptr, "2"},
    };
    for (const fault_case &c : cases) {
        const std::string path = attribute_path(c.led, c.file);
        SCOPED_TRACE(path);
        const int fd = open_file(path, c.flags);
        std::string text;
        const int result = fd < 0 ? fd : c.bytes ? write_fd(fd, c.bytes) : read_fd(fd, text);
        EXPECT_EQ(error_name(result), c.result);
        if (fd >= 0)
            close(fd);
    }
    EXPECT_EQ(contents(attribute_path("oddmax:red", "max_brightness")), "300\n");
    EXPECT_EQ(contents(attribute_path("broken:red", "brightness")), "0\n");
}

TEST_F(board_semantics, held_files_fail_with_enodev_after_unplug_and_stay_dead_after_plug)
{
    const char *files[] = {"brightness", "max_brightness", "trigger"};
    std::vector<int> held;
    for (const char *led : {"hotplug:red", "hotplug:green"}) {
        for (const char *file : files)
            held.push_back(open_file(attribute_path(led, file), O_RDONLY));
        held.push_back(open_file(attribute_path(led, "brightness"), O_WRONLY));
        held.push_back(open_file(attribute_path(led, "trigger"), O_WRONLY));
    }
    for (int fd : held)
        ASSERT_GE(fd, 0);
    ASSERT_EQ(write_fd(held[3], "77"), 2);
    DIR *held_dir = opendir("/sys/class/leds/hotplug:red");
    ASSERT_NE(held_dir, nullptr);

    struct stat plugged;
    ASSERT_EQ(fstat(held[0], &plugged), 0);

    ASSERT_EQ(system(ledsim("unplug hotplug").c_str()), 0);
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        std::string text;
        const int result = (i % 5) < 3 ? read_fd(held[i], text) : write_fd(held[i], "1");
        EXPECT_EQ(error_name(result), "-ENODEV");
    }
    // fstat answers as it did while the LED was there, as on sysfs.
    struct stat unplugged;
    const mode_t modes[] = {S_IFREG | 0644, S_IFREG | 0444, S_IFREG | 0644, S_IFREG | 0644,
                            S_IFREG | 0644}; // as `held` is filled
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fstat(held[i], &unplugged), 0);
        EXPECT_EQ(unplugged.st_mode, modes[i % 5]);
        EXPECT_EQ(unplugged.st_size, 4096);
    }
    ASSERT_EQ(fstat(dirfd(held_dir), &unplugged), 0);
    EXPECT_EQ(unplugged.st_mode, S_IFDIR | 0755);
    EXPECT_EQ(contents(attribute_path("hotplug:red", "brightness")), "-ENOENT");
    EXPECT_EQ(listing("/sys/class/leds").find("hotplug"), std::string::npos);

    ASSERT_EQ(system(ledsim("plug hotplug:red").c_str()), 0);
    EXPECT_EQ(contents(attribute_path("hotplug:red", "brightness")), "5\n"); // as described
    EXPECT_EQ(contents(attribute_path("hotplug:green", "brightness")), "-ENOENT");
    std::string text;
    EXPECT_EQ(error_name(read_fd(held[0], text)), "-ENODEV");
    // The LED plugged back is another node, the held one still its own.
    struct stat replugged;
    ASSERT_EQ(stat(attribute_path("hotplug:red", "brightness").c_str(), &replugged), 0);
    ASSERT_EQ(fstat(held[0], &unplugged), 0);
    EXPECT_NE(replugged.st_ino, plugged.st_ino);
    EXPECT_EQ(unplugged.st_ino, plugged.st_ino);
    EXPECT_EQ(error_name(write_fd(held[3], "1")), "-ENODEV");
    // As a kernfs directory removed, even with a new LED of its name: its
    // dot entries, nothing else.
    EXPECT_EQ(listing_of(held_dir, true), ". .. ");
    closedir(held_dir);

    EXPECT_NE(system(ledsim("unplug nosuch:red 2>/dev/null").c_str()), 0);
    ASSERT_EQ(system(ledsim("plug hotplug").c_str()), 0);
    for (int fd : held)
        close(fd);
}

TEST_F(board_semantics, trace_records_each_write_with_its_result_in_order)
{
    ASSERT_EQ(write_file(attribute_path("traced:red", "brightness"), "42\n"), 3);
    ASSERT_EQ(write_file(attribute_path("traced:red", "trigger"), "bogus"), -EINVAL);
    const std::string trace = trace_text();
    const std::regex expected(R"((?:^|\n)\d+\.\d{6} write traced:red/brightness "42\\n" = 3)"
                              R"(\n\d+\.\d{6} shows traced:red 42/255 none by write)"
                              R"(\n\d+\.\d{6} write traced:red/trigger "bogus" = -1 EINVAL\n$)");
    EXPECT_TRUE(std::regex_search(trace, expected)) << trace;
}

} // namespace
