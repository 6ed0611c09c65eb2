// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The plug-in's operations beside the usual ways of driving LEDs, in paired
// rounds. Every variant writes the same plain files on a private tmpfs, so
// the only difference is how each one gets the value into the file.
//   led_bench [--rounds=N] [--batch-us=N] [--raw=FILE]
//       runs the rounds, prints the table, keeps the rounds in FILE
//   led_bench --table=FILE
//       prints the table of the rounds kept in FILE
#include "led_plugin.h"
#include "paired_rounds.h"
#include "private_sysfs.h"

#include <fcntl.h>
#include <fstream>
#include <glib.h>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int POWER = 2;

constexpr int WHITE_CODE = 0;
// What white at brightness 255 writes to a channel of maximum 255.
constexpr char VALUE[] = "255";
constexpr size_t VALUE_LENGTH = sizeof VALUE - 1;

const table_form TABLE = {"board channels",
                          "bare_pwrite",
                          {{"plugin_set_action", 1.05}, {"plugin_set_global_brightness", 1.05}},
                          true};

struct held_channel {
    int fd;
    const char *path;
};

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// A board of `channels` channels, three to an LED, "power" first, the
// others in table order; then the plug-in started on it, with every LED
// white, so that a redraw at 255 writes "255" everywhere except to the
// LEDs that take no colour ("wireless", "dummy"), which are given "0".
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
    for (const led *r = leds; r->name; ++r) {
        if (r->red_exist || r->green_exist || r->blue_exist)
            plugin_set_action(r->id, WHITE_CODE);
    }
}

// The brightness files the plug-in holds open for `record`, red, green,
// blue.
void add_held(std::vector<held_channel> &held, const led &record)
{
    if (record.red_exist)
        held.push_back({record.red_brightness_fd, record.red_brightness_path});
    if (record.green_exist)
        held.push_back({record.green_brightness_fd, record.green_brightness_path});
    if (record.blue_exist)
        held.push_back({record.blue_brightness_fd, record.blue_brightness_path});
}

std::vector<held_channel> power_channels()
{
    std::vector<held_channel> held;
    add_held(held, leds[POWER]);
    return held;
}

// Every held brightness file, in table order.
std::vector<held_channel> all_channels()
{
    std::vector<held_channel> held;
    for (const led *r = leds; r->name; ++r)
        add_held(held, *r);
    return held;
}

using channel_set = std::vector<held_channel> (*)();

// The limit: the plug-in's own held descriptors, one positioned write each.
variant bare_pwrite(channel_set channels, int count)
{
    return {"bare_pwrite", count, [channels, count](size_t n) {
                const std::vector<held_channel> held = channels();
                require(held.size() == static_cast<size_t>(count), "the board is not as built");
                return time_batch(n, [&] {
                    for (const held_channel &ch : held)
                        require(pwrite(ch.fd, VALUE, VALUE_LENGTH, 0) ==
                                    static_cast<ssize_t>(VALUE_LENGTH),
                                "pwrite failed");
                });
            }};
}

// The limit plus printf's decimal formatting of each value, as the
// plug-in once did.
variant formatted_pwrite()
{
    return {"formatted_pwrite", 3, [](size_t n) {
                const std::vector<held_channel> held = power_channels();
                volatile unsigned value = 255;
                return time_batch(n, [&] {
                    for (const held_channel &ch : held) {
                        char text[8];
                        const int length = g_snprintf(text, sizeof text, "%u", value);
                        require(pwrite(ch.fd, text, static_cast<size_t>(length), 0) == length,
                                "pwrite failed");
                    }
                });
            }};
}

variant lseek_write()
{
    return {"lseek_write", 3, [](size_t n) {
                const std::vector<held_channel> held = power_channels();
                return time_batch(n, [&] {
                    for (const held_channel &ch : held)
                        require(lseek(ch.fd, 0, SEEK_SET) == 0 &&
                                    write(ch.fd, VALUE, VALUE_LENGTH) ==
                                        static_cast<ssize_t>(VALUE_LENGTH),
                                "lseek or write failed");
                });
            }};
}

// As a host that writes the sysfs paths directly does: each value opens,
// writes and closes its file.
variant open_write_close()
{
    return {"open_write_close", 3, [](size_t n) {
                const std::vector<held_channel> held = power_channels();
                return time_batch(n, [&] {
                    for (const held_channel &ch : held) {
                        const int fd = open(ch.path, O_WRONLY | O_CLOEXEC);
                        const bool written = fd >= 0 && write(fd, VALUE, VALUE_LENGTH) ==
                                                            static_cast<ssize_t>(VALUE_LENGTH);
                        if (fd >= 0)
                            close(fd);
                        require(written, "open or write failed");
                    }
                });
            }};
}

// "power" white: its three channels, whatever else the board holds.
variant set_action()
{
    return {"plugin_set_action", 3, [](size_t n) {
                return time_batch(n, [] {
                    require(plugin_set_action(POWER, WHITE_CODE) == 1, "power is not present");
                });
            }};
}

// A redraw of every LED at 255: every channel of the board.
variant set_global_brightness(int channels)
{
    return {"plugin_set_global_brightness", channels,
            [](size_t n) { return time_batch(n, [] { plugin_set_global_brightness(255); }); }};
}

variant init_exit(int channels)
{
    return {"plugin_init_exit", 0, [channels](size_t n) {
                const std::int64_t elapsed = time_batch(n, [] {
                    plugin_exit();
                    plugin_init();
                });
                // The next variant finds the board as the group left it.
                start_board(channels);
                return elapsed;
            }};
}

variant_group board_group(int channels)
{
    variant_group group{std::to_string(channels), [channels] { start_board(channels); }, {}};
    group.variants = {bare_pwrite(power_channels, 3), set_action()};
    if (channels == 3) {
        group.variants.insert(group.variants.end(),
                              {formatted_pwrite(), lseek_write(), open_write_close()});
    } else {
        group.variants.push_back(bare_pwrite(all_channels, channels));
    }
    group.variants.push_back(set_global_brightness(channels));
    if (channels == 63)
        group.variants.push_back(init_exit(channels));
    return group;
}

std::vector<variant_group> board_groups()
{
    return {board_group(3), board_group(21), board_group(63)};
}

std::string read_line(const char *path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string cpu_model()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

// What a reader of the kept rounds needs to weigh them.
std::string context(const round_settings &settings)
{
    utsname system{};
    uname(&system);
    std::ostringstream text;
    text << "# " << cpu_model() << ", " << std::thread::hardware_concurrency() << " CPUs, Linux "
         << system.release << "\n"
         << "# load average at start: " << read_line("/proc/loadavg") << "\n"
         << "# " << settings.rounds << " rounds, batches of about " << settings.batch.count()
         << " µs\n";
    return text.str();
}

// Comment lines without their "# ", then the table.
int print_kept(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    std::stringstream kept;
    kept << in.rdbuf();
    std::istringstream lines(kept.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("# ", 0) == 0)
            std::cout << line.substr(2) << "\n";
    std::cout << "\n";
    std::istringstream rounds(kept.str());
    print_table(std::cout, board_groups(), TABLE, read_samples(rounds));
    return 0;
}

int run(const round_settings &settings, const std::string &raw_path)
{
    const std::string about = context(settings);
    enter_private_sysfs();
    const std::vector<variant_group> groups = board_groups();
    const std::vector<sample> samples = run_rounds(groups, settings);
    plugin_exit();

    if (!raw_path.empty()) {
        std::ofstream raw(raw_path);
        raw << about;
        write_samples(raw, samples);
        if (!raw) {
            std::cerr << "cannot write " << raw_path << "\n";
            return 1;
        }
    }
    std::cout << about << "\n";
    print_table(std::cout, groups, TABLE, samples);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    round_settings settings{100, std::chrono::microseconds(10000)};
    std::string raw_path;
    std::string table_path;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            std::string value;
            if (take_option(argument, "rounds", value))
                settings.rounds = std::stoi(value);
            else if (take_option(argument, "batch-us", value))
                settings.batch = std::chrono::microseconds(std::stoll(value));
            else if (take_option(argument, "raw", value))
                raw_path = value;
            else if (take_option(argument, "table", value))
                table_path = value;
            else
                throw std::invalid_argument("unknown argument " + argument);
        }
        return table_path.empty() ? run(settings, raw_path) : print_kept(table_path);
    } catch (const std::exception &error) {
        std::cerr << "led_bench: " << error.what() << "\n";
        return 1;
    }
}
