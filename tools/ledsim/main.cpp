// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim: a simulated LED board. Serves the kernel's LED class from a
// board description, so that a host and the plug-in run without hardware.
#include "model/board_file.h"
#include "server/control.h"
#include "server/run.h"
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "view/plot_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

const char *const USAGE =
    "Usage:\n"
    "  ledsim run BOARD [--view] [--trace FILE] [--record FILE] [--virtual-clock]\n"
    "             [--] COMMAND [ARG...]\n"
    "      Run COMMAND with BOARD served at /sys/class/leds, in a private\n"
    "      namespace; exits with COMMAND's status. --view draws the board on\n"
    "      the terminal as it changes (plain lines without one, or with\n"
    "      NO_COLOR). --trace FILE records every write and what the LEDs show\n"
    "      (FILE \"-\" is standard error). --record FILE writes what every LED\n"
    "      showed, for \"diff\". --virtual-clock: the board's time stands still\n"
    "      but for \"advance\".\n"
    "  ledsim plot TRACE -o FILE\n"
    "  ledsim plot RECORDING [RECORDING] -o FILE\n"
    "      Draw what the LEDs showed over the run a trace or a recording\n"
    "      records, as FILE (.svg or .png); two recordings (those of a failed\n"
    "      diff) one above the other, LED by LED.\n"
    "  ledsim check BOARD\n"
    "      Check a board description and say what is wrong with it.\n"
    "  ledsim unplug LED\n"
    "  ledsim plug LED\n"
    "      Inside \"ledsim run\": remove an LED (a kernel LED such as power:red,\n"
    "      or all channels of power) or add it back.\n"
    "  ledsim activity TRIGGER [MS]\n"
    "      Inside \"ledsim run\": activity on a device trigger of the board;\n"
    "      its LEDs blink once, MS milliseconds on and off (default 50).\n"
    "  ledsim advance MS\n"
    "      Inside \"ledsim run --virtual-clock\": move the board's time on.\n"
    "  ledsim diff EXPECTED ACTUAL [--tolerance MS] [--only LED...]\n"
    "      Compare two recordings: exit 0 when every LED showed the same, 1 with\n"
    "      the first difference of each LED that did not, 2 on bad input.\n"
    "      Times may differ by MS (default 50) milliseconds.\n"
    "  ledsim --help | --version\n";

// led_trigger_blink_oneshot's interval in the network device triggers.
constexpr const char *DEFAULT_ACTIVITY_MS = "50";

int usage_error()
{
    fputs(USAGE, stderr);
    return 2;
}

// Says which word was not understood, then how to call.
int usage_error(const char *why, const char *word)
{
    gchar *shown = g_strescape(word, nullptr);
    fprintf(stderr, "ledsim: %s \"%s\"\n", why, shown);
    g_free(shown);
    return usage_error();
}

// Options may stand before or after BOARD; the command starts after "--"
// or at the first word after BOARD that is no option.
int run_command(int argc, char **argv)
{
    run_options options;
    int i = 0;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (strcmp(argv[i], "--view") == 0)
            options.view = true;
        else if (strcmp(argv[i], "--virtual-clock") == 0)
            options.virtual_clock = true;
        else if (strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
            options.trace_path = argv[++i];
        else if (strncmp(argv[i], "--trace=", 8) == 0)
            options.trace_path = argv[i] + 8;
        else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            options.record_path = argv[++i];
        else if (strncmp(argv[i], "--record=", 9) == 0)
            options.record_path = argv[i] + 9;
        else if (strcmp(argv[i], "--trace") == 0 || strcmp(argv[i], "--record") == 0)
            return usage_error("missing argument for", argv[i]);
        else if (argv[i][0] == '-')
            return usage_error("unknown option", argv[i]);
        else if (options.board_path.empty())
            options.board_path = argv[i];
        else
            break;
    }
    if (options.board_path.empty() || i >= argc)
        return usage_error();
    options.command = argv + i;
    return run_on_board(options);
}

int check_command(const char *path)
{
    board b;
    std::string problem;
    if (!load_board(path, b, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    printf("%s: %zu LEDs, %zu triggers besides none\n", path, b.leds.size(), b.triggers.size());
    return 0;
}

// "plot TRACE -o FILE" or "plot RECORDING [RECORDING] -o FILE".
int plot_command(int argc, char **argv)
{
    std::vector<const char *> paths;
    const char *picture = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 == argc)
                return usage_error("missing argument for", argv[i]);
            picture = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage_error("unknown option", argv[i]);
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (!picture || paths.empty() || paths.size() > 2)
        return usage_error();
    if (is_recording(paths[0]))
        return exec_plot_program("recordings", picture, paths);
    if (paths.size() > 1)
        return usage_error("two files to plot are recordings, not traces:", paths[0]);
    return exec_plot_program("trace", picture, paths);
}

// Recordings of different boards cannot be compared LED by LED.
bool same_board(const recording &a, const recording &b)
{
    if (a.board != b.board || a.leds != b.leds || a.led_channels != b.led_channels) {
        fprintf(stderr, "ledsim: %s and %s are recordings of different boards (%s and %s)\n",
                a.path.c_str(), b.path.c_str(), a.board.c_str(), b.board.c_str());
        return false;
    }
    return true;
}

int diff_command(int argc, char **argv)
{
    std::vector<const char *> paths;
    diff_options options;
    bool in_only = false;
    for (int i = 0; i < argc; ++i) {
        const char *word = argv[i];
        if (strcmp(word, "--tolerance") == 0) {
            if (i + 1 == argc)
                return usage_error("missing argument for", word);
            char *end = nullptr;
            const long long ms = g_ascii_strtoll(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || ms < 0 || ms > 3600000) {
                fprintf(stderr, "ledsim: --tolerance wants milliseconds from 0 to 3600000\n");
                return 2;
            }
            options.tolerance_ms = ms;
            in_only = false;
        } else if (strcmp(word, "--only") == 0) {
            in_only = true;
        } else if (word[0] == '-') {
            return usage_error("unknown option", word);
        } else if (in_only) {
            options.only.emplace_back(word);
        } else {
            paths.push_back(word);
        }
    }
    if (paths.size() != 2)
        return usage_error();
    recording expected, actual;
    std::string problem;
    if (!read_recording(paths[0], expected, problem) ||
        !read_recording(paths[1], actual, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 2;
    }
    if (!same_board(expected, actual))
        return 2;
    for (const std::string &led : options.only) {
        if (std::find(expected.leds.begin(), expected.leds.end(), led) == expected.leds.end()) {
            fprintf(stderr, "ledsim: %s has no LED %s\n", expected.path.c_str(), led.c_str());
            return 2;
        }
    }
    const std::vector<std::string> report = diff_recordings(expected, actual, options);
    for (const std::string &difference : report)
        printf("%s\n", difference.c_str());
    return report.empty() ? 0 : 1;
}

// A request to the board: the verb and its words, as the board reads them.
int control_verb(int argc, char **argv)
{
    std::string request = argv[0];
    for (int i = 1; i < argc; ++i)
        request += std::string(" ") + argv[i];
    if (strcmp(argv[0], "activity") == 0 && argc == 2)
        request += std::string(" ") + DEFAULT_ACTIVITY_MS;
    return control_request(request);
}

// Each verb with the number of arguments it takes after it; `dispatch`
// gets the verb and its arguments.
struct verb {
    const char *name;
    int min_args, max_args;
    int (*dispatch)(int argc, char **argv);
};
constexpr int ANY = 1 << 30;
const verb VERBS[] = {
    {"run", 0, ANY, [](int argc, char **argv) { return run_command(argc - 1, argv + 1); }},
    {"plot", 0, ANY, [](int argc, char **argv) { return plot_command(argc - 1, argv + 1); }},
    {"diff", 0, ANY, [](int argc, char **argv) { return diff_command(argc - 1, argv + 1); }},
    {"check", 1, 1, [](int, char **argv) { return check_command(argv[1]); }},
    {"plug", 1, 1, control_verb},
    {"unplug", 1, 1, control_verb},
    {"activity", 1, 2, control_verb},
    {"advance", 1, 1, control_verb},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage_error();
    const char *name = argv[1];
    if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (strcmp(name, "--version") == 0 || strcmp(name, "-V") == 0) {
        puts("ledsim " LED_VERSION);
        return 0;
    }
    if (name[0] == '-')
        return usage_error("unknown option", name);
    for (const verb &v : VERBS) {
        if (strcmp(name, v.name) != 0)
            continue;
        const int args = argc - 2;
        if (args < v.min_args || args > v.max_args) {
            const std::string wanted =
                v.min_args == v.max_args
                    ? std::to_string(v.min_args)
                    : std::to_string(v.min_args) + " or " + std::to_string(v.max_args);
            fprintf(stderr, "ledsim: %s takes %s argument%s, not %d\n", v.name, wanted.c_str(),
                    v.max_args == 1 ? "" : "s", args);
            return usage_error();
        }
        return v.dispatch(args + 1, argv + 1);
    }
    return usage_error("unknown command", name);
}
