// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The qemu guest's entry: what one write to an LED's `brightness` and
// `trigger` files costs on the real kernel, as a multiple of the same write
// to a tmpfs file, in paired rounds. The guest is emulated, so only the
// ratios mean anything. Each write is one pwrite on a descriptor held
// open, as the plug-in does.
// /guest/settings, when present, holds "ROUNDS BATCH_MICROSECONDS".
#include "paired_rounds.h"
#include "report.h"
#include "sysfs.h"
#include "uleds_board.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

// One kernel LED for each kind of write, so that none finds another's
// trigger left behind.
constexpr const char *BRIGHTNESS_LED = "cost_brightness:red";
constexpr const char *IDLE_LED = "cost_idle:red";
constexpr const char *CYCLE_LED = "cost_cycle:red";
constexpr const char *CHANGE_LED = "cost_change:red";
constexpr const char *AGAIN_LED = "cost_again:red";
constexpr const char *DARKENED_LED = "cost_darkened:red";

constexpr const char *TMPFS_DIR = "/tmp/cost";

// The plug-in's own open flags for the files it holds.
constexpr int HELD_FILE_FLAGS = O_WRONLY | O_SYNC | O_CLOEXEC;

int open_held(const std::string &path)
{
    const int fd = open(path.c_str(), HELD_FILE_FLAGS);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    return fd;
}

void put(int fd, const char *text, const char *what)
{
    const size_t length = strlen(text);
    if (pwrite(fd, text, length, 0) != static_cast<ssize_t>(length))
        throw std::runtime_error(std::string("cannot write ") + what + " \"" + text +
                                 "\": " + std::strerror(errno));
}

std::int64_t timed_put(int fd, const char *text, const char *what)
{
    return time_batch(1, [&] { put(fd, text, what); });
}

// Every iteration one write of `text`: the whole batch is timed.
variant repeated_write(const char *name, int fd, const char *text)
{
    return {name, 1, [=](std::size_t n) { return time_batch(n, [=] { put(fd, text, name); }); }};
}

// From "none" to a trigger and back, each iteration; only the step the
// variant is named for is timed, one write at a time.
variant trigger_set(int fd)
{
    return {"trigger_set", 1, [=](std::size_t n) {
                std::int64_t counted = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    counted += timed_put(fd, "default-on", "trigger_set");
                    put(fd, "none", "trigger_set");
                }
                return counted;
            }};
}

variant trigger_release(int fd)
{
    return {"trigger_release", 1, [=](std::size_t n) {
                std::int64_t counted = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    put(fd, "default-on", "trigger_release");
                    counted += timed_put(fd, "none", "trigger_release");
                }
                return counted;
            }};
}

// From one trigger to another, as a host that hands an LED a new trigger
// does: every write replaces the trigger before it.
variant trigger_change(int fd)
{
    return {"trigger_change", 1, [fd, timer_next = true](std::size_t n) mutable {
                return time_batch(n, [&] {
                    put(fd, timer_next ? "timer" : "default-on", "trigger_change");
                    timer_next = !timer_next;
                });
            }};
}

// A brightness of 0 takes the LED off its trigger, as a global brightness
// of 0 does to every LED under a trigger; only the 0 is timed.
variant darken_triggered(int brightness_fd, int trigger_fd)
{
    return {"brightness_0_under_trigger", 1, [=](std::size_t n) {
                std::int64_t counted = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    put(trigger_fd, "default-on", "brightness_0_under_trigger");
                    counted += timed_put(brightness_fd, "0", "brightness_0_under_trigger");
                }
                return counted;
            }};
}

round_settings read_settings()
{
    round_settings settings{5, std::chrono::microseconds(5000)};
    std::ifstream file("/guest/settings");
    long long batch = 0;
    if (file >> settings.rounds >> batch)
        settings.batch = std::chrono::microseconds(batch);
    return settings;
}

std::string kernel_release()
{
    utsname system{};
    uname(&system);
    return std::string("Linux ") + system.release;
}

std::string trigger_file(const char *led)
{
    return led_attribute_path(led, "trigger");
}

} // namespace

int main()
{
    const round_settings settings = read_settings();
    try {
        uleds_board board({{BRIGHTNESS_LED, 255},
                           {IDLE_LED, 255},
                           {CYCLE_LED, 255},
                           {CHANGE_LED, 255},
                           {AGAIN_LED, 255},
                           {DARKENED_LED, 255}});
        if (mkdir(TMPFS_DIR, 0755) != 0 || mount("tmpfs", TMPFS_DIR, "tmpfs", 0, nullptr) != 0)
            throw std::runtime_error(std::string("cannot mount a tmpfs: ") + std::strerror(errno));
        const std::string tmpfs_file = std::string(TMPFS_DIR) + "/brightness";
        std::ofstream(tmpfs_file) << "0\n";

        const int tmpfs_fd = open_held(tmpfs_file);
        const int brightness_fd = open_held(led_attribute_path(BRIGHTNESS_LED, "brightness"));
        const int idle_fd = open_held(trigger_file(IDLE_LED));
        const int cycle_fd = open_held(trigger_file(CYCLE_LED));
        const int change_fd = open_held(trigger_file(CHANGE_LED));
        const int again_fd = open_held(trigger_file(AGAIN_LED));
        const int darkened_fd = open_held(led_attribute_path(DARKENED_LED, "brightness"));
        const int darkened_trigger_fd = open_held(trigger_file(DARKENED_LED));

        // The writes measured do what they are named for.
        put(brightness_fd, "255", "brightness");
        check(board.await(BRIGHTNESS_LED, 255), "a brightness write reaches the LED");
        put(cycle_fd, "default-on", "trigger");
        check(active_trigger(CYCLE_LED) == "default-on", "a trigger write sets the trigger");
        put(cycle_fd, "none", "trigger");
        check(active_trigger(CYCLE_LED) == "none", "\"none\" takes it back");
        put(darkened_trigger_fd, "default-on", "trigger");
        put(darkened_fd, "0", "brightness");
        check(active_trigger(DARKENED_LED) == "none", "a brightness of 0 takes the trigger away");
        put(change_fd, "default-on", "trigger");
        put(again_fd, "default-on", "trigger");

        const std::vector<variant_group> groups = {
            {kernel_release(),
             [] {},
             {repeated_write("tmpfs_pwrite", tmpfs_fd, "255"),
              repeated_write("brightness", brightness_fd, "255"),
              darken_triggered(darkened_fd, darkened_trigger_fd),
              repeated_write("trigger_none_untriggered", idle_fd, "none"), trigger_set(cycle_fd),
              trigger_release(cycle_fd), trigger_change(change_fd),
              // The kernel takes the LED off its trigger even to give it the same one.
              repeated_write("trigger_same_again", again_fd, "default-on")}}};
        const std::vector<sample> samples = run_rounds(groups, settings);
        print_table(std::cout, groups, {"kernel", "tmpfs_pwrite", {}, false}, samples);
        std::cout.flush();
        check(true, "every write measured in " + std::to_string(settings.rounds) + " rounds");
    } catch (const std::exception &error) {
        check(false, "the cost table", error.what());
    }
    return finish_report();
}
