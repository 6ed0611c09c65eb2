// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// How "ledsim diff" and "ledsim plot" grow with what they read: each runs
// on a recording (or trace) and on one four times its size, in paired
// rounds; a ratio of 4 is linear. Also the largest resident memory for
// each input byte. timeline_bench LEDSIM [--rounds=N] [--leds=N]
// [--changes=N] (of the smaller file).
#include "paired_rounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <glib.h>
#include <glib/gstdio.h>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// Generates its own input files in a temporary directory, then times a separate ledsim process for
// each command and size. Each command becomes a group with the variants "1x" and "4x", and
// `run_rounds` shuffles and times them. Only times come back as samples; peak memory travels
// beside them, in a map that the variants update as they run. The table is worked out here, not by
// `print_table`, because the baseline is the smaller input rather than a variant with a common
// name. The files must outlast the rounds, so they are removed at the very end.
extern char **environ;

namespace {

// A recording of `leds` LEDs blinking by turns, `changes` lines of changes.
void write_recording(const std::string &path, int leds, long changes)
{
    std::ofstream out(path);
    out << "ledsim-recording 1\nboard bench.ini\n";
    for (int l = 0; l < leds; ++l)
        out << "led led" << l << " red/255\n";
    // Time moves on only when the turn returns to LED 0, so all LEDs change at the same moment.
    // With 200 LEDs, changes 0 to 199 are at 10 in "#ff0000" and changes 200 to 399 at 20 in
    // "#000000".
    long long at = 0;
    for (long c = 0; c < changes; ++c) {
        const int led = static_cast<int>(c % leds);
        if (led == 0)
            at += 10;
        out << at << " led" << led << " colour " << ((c / leds) % 2 ? "#000000" : "#ff0000")
            << " kernel\n";
    }
    out << "end " << at + 10 << "\n";
}

// The same as a trace: "shows" lines, each after a write line.
void write_trace(const std::string &path, int leds, long changes)
{
    std::ofstream out(path);
    out << "ledsim-trace 2\n";
    long long at = 0;
    for (long c = 0; c < changes; ++c) {
        const int led = static_cast<int>(c % leds);
        if (led == 0)
            at += 10000;
        // Follows the same alternation as the recording: lit on even turns, dark on odd ones.
        const int brightness = (c / leds) % 2 ? 0 : 255;
        char stamp[32];
        // The fraction is padded to six digits: 10000 must read "0.010000", as "0.10000" would be
        // ten times later.
        snprintf(stamp, sizeof stamp, "%lld.%06lld", at / 1000000, at % 1000000);
        out << stamp << " write led" << led << ":red/brightness \"" << brightness << "\" = 3\n"
            << stamp << " shows led" << led << ":red " << brightness << "/255 timer by kernel\n";
    }
}

// Wall-clock time and peak resident memory of one finished process; Linux gives the latter in KiB.
struct outcome {
    std::int64_t nanoseconds;
    long max_rss_kib;
};

// Runs one command to its end. `arguments` needs at least the program and its subcommand.
// posix_spawn does not search PATH, so the first must be a path to the program.
outcome run(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    // These pointers borrow the strings in `arguments`, which outlives the call; the list has to
    // end with a null pointer.
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The command's standard output is thrown away, so it cannot mix with the table. Its error
    // output still shows.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status = 0;
    rusage usage{};
    // Reports the usage of this child. getrusage with RUSAGE_CHILDREN would give the largest of
    // all children so far, and the 4x runs would hide the 1x ones.
    wait4(pid, &status, 0, &usage);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    // Status 1 is accepted from "diff" but not from "plot". A higher status or death by a signal
    // ends the benchmark, since its time would mean nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 ||
        (arguments[1] == "plot" && WEXITSTATUS(status) != 0)) {
        fprintf(stderr, "%s %s failed\n", argv[0], argv[1]);
        exit(1);
    }
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count(), usage.ru_maxrss};
}

// Starts after the LEDSIM argument. The first "NAME=" match wins, and arguments that match no name
// are ignored.
long option(int argc, char **argv, const char *name, long fallback)
{
    const size_t length = strlen(name);
    for (int i = 2; i < argc; ++i) {
        if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return strtol(argv[i] + length + 1, nullptr, 10);
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: timeline_bench LEDSIM [--rounds=N] [--leds=N] [--changes=N]\n");
        return 2;
    }
    const std::string ledsim = argv[1];
    const int rounds = static_cast<int>(option(argc, argv, "--rounds", 7));
    const int leds = static_cast<int>(option(argc, argv, "--leds", 200));
    const long changes = option(argc, argv, "--changes", 200000);
    char *dir = g_dir_make_tmp("timeline-bench-XXXXXX", nullptr);
    const std::string d = dir;
    const std::string sizes[] = {"1x", "4x"};
    for (int k = 0; k < 2; ++k) {
        // The shift is 0 for "1x" and 2 for "4x", so 200000 changes become 800000.
        write_recording(d + "/" + sizes[k] + ".rec", leds, changes << (2 * k));
        // Has the same content as the first recording, so "diff" reads both files through without
        // finding a change.
        write_recording(d + "/" + sizes[k] + "-b.rec", leds, changes << (2 * k));
        write_trace(d + "/" + sizes[k] + ".trace", leds, changes << (2 * k));
    }
    struct command {
        const char *label;
        std::vector<std::string> (*arguments)(const std::string &ledsim, const std::string &base);
        // Suffix of the file whose size stands for the input in the memory column.
        const char *input;
    };
    const command commands[] = {
        {"diff of two recordings",
         [](const std::string &l, const std::string &b) {
             return std::vector<std::string>{l, "diff", b + ".rec", b + "-b.rec"};
         },
         ".rec"},
        {"plot of a recording (.png)",
         [](const std::string &l, const std::string &b) {
             return std::vector<std::string>{l, "plot", b + ".rec", "-o", b + ".png"};
         },
         ".rec"},
        {"plot of a trace (.svg)",
         [](const std::string &l, const std::string &b) {
             return std::vector<std::string>{l, "plot", b + ".trace", "-o", b + ".svg"};
         },
         ".trace"},
        {"plot of a trace (.vcd)",
         [](const std::string &l, const std::string &b) {
             return std::vector<std::string>{l, "plot", b + ".trace", "-o", b + ".vcd"};
         },
         ".trace"},
    };
    std::vector<variant_group> groups;
    std::map<std::string, long> rss_kib, input_bytes;
    for (const command &c : commands) {
        // Nothing to set up on entry: the inputs exist already, and the commands write only to
        // files of other names.
        variant_group group{c.label, [] {}, {}};
        for (const std::string &size : sizes) {
            const std::vector<std::string> arguments = c.arguments(ledsim, d + "/" + size);
            const std::string key = std::string(c.label) + size;
            GStatBuf st;
            g_stat((d + "/" + size + c.input).c_str(), &st);
            // "diff" reads two recordings of equal size, so its input is twice the one measured.
            input_bytes[key] = static_cast<long>(st.st_size) * (arguments[1] == "diff" ? 2 : 1);
            // `arguments` and `key` are copied because they end with this loop pass, while the
            // variant runs later; `rss_kib` is shared by reference and lives until main returns.
            // The iteration count can be ignored, as a batch of 0 makes it 1.
            group.variants.push_back({size, 1, [arguments, key, &rss_kib](std::size_t) {
                                          const outcome o = run(arguments);
                                          // Keeps the highest peak over the rounds; a new key
                                          // starts at 0.
                                          rss_kib[key] = std::max(rss_kib[key], o.max_rss_kib);
                                          return o.nanoseconds;
                                      }});
        }
        groups.push_back(group);
    }
    const std::vector<sample> samples = run_rounds(groups, {rounds, std::chrono::microseconds(0)});
    printf("%d LEDs; the smaller input %ld changes, the larger %ld; %d rounds\n\n", leds, changes,
           changes * 4, rounds);
    printf("| command | 1x median s | 4x median s | 4x ÷ 1x (median) | interquartile range | "
           "largest memory ÷ input, 4x |\n|---|---:|---:|---:|---:|---:|\n");
    for (const command &c : commands) {
        // Brings the two sizes of one round together, so that a slow spell of the machine weighs
        // on both sides of the ratio.
        std::map<int, std::map<std::string, double>> by_round;
        for (const sample &s : samples) {
            if (s.group == c.label)
                by_round[s.round][s.variant] = static_cast<double>(s.nanoseconds) / 1e9;
        }
        std::vector<double> small, large, ratios;
        for (auto &[round, times] : by_round) {
            small.push_back(times["1x"]);
            large.push_back(times["4x"]);
            // 0.5 s against 2.0 s gives 4. This has to come before the sorting below, which breaks
            // up the pairs.
            ratios.push_back(times["4x"] / times["1x"]);
        }
        for (std::vector<double> *values : {&small, &large, &ratios})
            std::sort(values->begin(), values->end());
        const std::string key = std::string(c.label) + "4x";
        // Memory is in KiB and input in bytes, hence the factor of 1024: 50,000 KiB for an input
        // of 25,600,000 bytes gives 2.00.
        printf("| %s | %.3f | %.3f | %.2f | %.2f–%.2f | %.2f |\n", c.label, quantile(small, 0.5),
               quantile(large, 0.5), quantile(ratios, 0.5), quantile(ratios, 0.25),
               quantile(ratios, 0.75),
               static_cast<double>(rss_kib[key]) * 1024 / static_cast<double>(input_bytes[key]));
    }
    // g_rmdir removes only an empty directory, so a new input or output file has to be added to
    // this list.
    for (const char *name : {"1x.rec", "1x-b.rec", "1x.trace", "1x.png", "1x.svg", "1x.vcd",
                             "4x.rec", "4x-b.rec", "4x.trace", "4x.png", "4x.svg", "4x.vcd"})
        g_unlink((d + "/" + name).c_str());
    g_rmdir(dir);
    g_free(dir);
    return 0;
}
