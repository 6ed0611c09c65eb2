// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim: a simulated LED board. Serves the kernel's LED class from a
// board description, so that a host and the plug-in run without hardware.
#include "board_file.h"
#include "control.h"
#include "plot.h"
#include "run.h"

#include <cstdio>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

const char *const USAGE =
    "Usage:\n"
    "  ledsim run BOARD [--view] [--trace FILE] [--virtual-clock] [--] COMMAND [ARG...]\n"
    "      Run COMMAND with BOARD served at /sys/class/leds, in a private\n"
    "      namespace; exits with COMMAND's status. --view draws the board on\n"
    "      the terminal as it changes (plain lines without one, or with\n"
    "      NO_COLOR). --trace FILE records every write and what the LEDs show\n"
    "      (FILE \"-\" is standard error). --virtual-clock: the board's time\n"
    "      stands still but for \"advance\".\n"
    "  ledsim plot TRACE -o FILE\n"
    "      Draw what the LEDs showed over the run a trace records, as FILE\n"
    "      (.svg or .png).\n"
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
        else if (strcmp(argv[i], "--trace") == 0)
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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage_error();
    const char *verb = argv[1];
    if (strcmp(verb, "run") == 0)
        return run_command(argc - 2, argv + 2);
    if (strcmp(verb, "plot") == 0 && argc == 5 && strcmp(argv[3], "-o") == 0)
        return plot_trace(argv[2], argv[4]);
    if (strcmp(verb, "plot") == 0 && argc == 5 && strcmp(argv[2], "-o") == 0)
        return plot_trace(argv[4], argv[3]);
    if (strcmp(verb, "check") == 0 && argc == 3)
        return check_command(argv[2]);
    if ((strcmp(verb, "plug") == 0 || strcmp(verb, "unplug") == 0 ||
         strcmp(verb, "advance") == 0) &&
        argc == 3)
        return control_request(std::string(verb) + " " + argv[2]);
    if (strcmp(verb, "activity") == 0 && (argc == 3 || argc == 4))
        return control_request(std::string(verb) + " " + argv[2] + " " +
                               (argc == 4 ? argv[3] : DEFAULT_ACTIVITY_MS));
    if (strcmp(verb, "--help") == 0 || strcmp(verb, "-h") == 0) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (strcmp(verb, "--version") == 0 || strcmp(verb, "-V") == 0) {
        puts("ledsim " LED_VERSION);
        return 0;
    }
    if (verb[0] == '-')
        return usage_error("unknown option", verb);
    for (const char *known : {"check", "plug", "unplug"}) {
        if (strcmp(verb, known) == 0)
            return usage_error("wrong number of arguments for", verb);
    }
    return usage_error("unknown command", verb);
}
