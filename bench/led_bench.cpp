// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The plug-in's operations beside the usual ways of driving LEDs. Every
// variant writes the same plain files on a private tmpfs, so the only
// difference is how each one gets the value into the file.
#include "led_plugin.h"
#include "private_sysfs.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <glib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int POWER = 2;

constexpr int WHITE_CODE = 0;
// What white at brightness 255 writes to a channel of maximum 255.
constexpr char VALUE[] = "255";
constexpr size_t VALUE_LENGTH = sizeof VALUE - 1;

struct held_channel {
    int fd;
    const char *path;
};

// A board of `channels` channels, three to an LED, "power" first, the
// others in table order; then the plug-in started on it.
void start_board(int channels)
{
    plugin_exit();
    board_layout board;
    board.add_led("power");
    for (int i = 0, added = 3; added < channels; ++i) {
        if (i == POWER)
            continue;
        board.add_led(leds[i].name);
        added += 3;
    }
    build_board(board);
    plugin_init();
}

// The brightness files the plug-in holds open, red, green, blue of each LED
// in table order.
std::vector<held_channel> held_channels()
{
    std::vector<held_channel> held;
    for (const led *r = leds; r->name; ++r) {
        if (r->red_exist)
            held.push_back({r->red_brightness_fd, r->red_brightness_path});
        if (r->green_exist)
            held.push_back({r->green_brightness_fd, r->green_brightness_path});
        if (r->blue_exist)
            held.push_back({r->blue_brightness_fd, r->blue_brightness_path});
    }
    return held;
}

int channels_of(const benchmark::State &state)
{
    return static_cast<int>(state.range(0));
}

void set_action(benchmark::State &state)
{
    start_board(channels_of(state));
    for (auto _ : state) {
        if (plugin_set_action(POWER, WHITE_CODE) != 1)
            state.SkipWithError("power is not present");
    }
}

// The limit: the same held descriptors, one positioned write each.
void bare_pwrite(benchmark::State &state)
{
    start_board(channels_of(state));
    const std::vector<held_channel> held = held_channels();
    for (auto _ : state) {
        for (const held_channel &ch : held) {
            if (pwrite(ch.fd, VALUE, VALUE_LENGTH, 0) != static_cast<ssize_t>(VALUE_LENGTH))
                state.SkipWithError("pwrite failed");
        }
    }
}

// The limit plus the one thing the plug-in adds per channel: the value
// formatted as decimal text before each write.
void formatted_pwrite(benchmark::State &state)
{
    start_board(channels_of(state));
    const std::vector<held_channel> held = held_channels();
    unsigned value = 255;
    benchmark::DoNotOptimize(value);
    for (auto _ : state) {
        for (const held_channel &ch : held) {
            char text[8];
            const int length = g_snprintf(text, sizeof text, "%u", value);
            if (pwrite(ch.fd, text, static_cast<size_t>(length), 0) != length)
                state.SkipWithError("pwrite failed");
        }
    }
}

void lseek_write(benchmark::State &state)
{
    start_board(channels_of(state));
    const std::vector<held_channel> held = held_channels();
    for (auto _ : state) {
        for (const held_channel &ch : held) {
            if (lseek(ch.fd, 0, SEEK_SET) != 0 ||
                write(ch.fd, VALUE, VALUE_LENGTH) != static_cast<ssize_t>(VALUE_LENGTH))
                state.SkipWithError("lseek or write failed");
        }
    }
}

// As a host that writes the sysfs paths directly does: each value opens,
// writes and closes its file.
void open_write_close(benchmark::State &state)
{
    start_board(channels_of(state));
    const std::vector<held_channel> held = held_channels();
    for (auto _ : state) {
        for (const held_channel &ch : held) {
            const int fd = open(ch.path, O_WRONLY | O_CLOEXEC);
            const bool written =
                fd >= 0 && write(fd, VALUE, VALUE_LENGTH) == static_cast<ssize_t>(VALUE_LENGTH);
            if (fd >= 0)
                close(fd);
            if (!written)
                state.SkipWithError("open or write failed");
        }
    }
}

// Every present LED white, so that a redraw at 255 writes "255" everywhere
// except to the LEDs that take no colour ("wireless", "dummy").
void set_global_brightness(benchmark::State &state)
{
    start_board(channels_of(state));
    for (const led *r = leds; r->name; ++r) {
        if (r->red_exist || r->green_exist || r->blue_exist)
            plugin_set_action(r->id, WHITE_CODE);
    }
    for (auto _ : state)
        plugin_set_global_brightness(255);
}

void init_exit(benchmark::State &state)
{
    start_board(channels_of(state));
    for (auto _ : state) {
        plugin_exit();
        plugin_init();
    }
}

void register_benchmarks()
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("plugin_set_action", set_action)->Arg(3);
    RegisterBenchmark("bare_pwrite", bare_pwrite)->Arg(3)->Arg(21)->Arg(63);
    RegisterBenchmark("formatted_pwrite", formatted_pwrite)->Arg(3);
    RegisterBenchmark("lseek_write", lseek_write)->Arg(3);
    RegisterBenchmark("open_write_close", open_write_close)->Arg(3);
    RegisterBenchmark("plugin_set_global_brightness", set_global_brightness)
        ->Arg(3)
        ->Arg(21)
        ->Arg(63);
    RegisterBenchmark("plugin_init_exit", init_exit)->Arg(63);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    enter_private_sysfs();
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plugin_exit();
    return 0;
}
