// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim: a simulated LED board. Serves the kernel's LED class from a
// board description, so that a host and the plug-in run without hardware.
#include "common/standard_output.h"
#include "device/device_verbs.h"
#include "model/board_file.h"
#include "run.h"
#include "server/control.h"
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "view/plot_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <string>
#include <unistd.h>

namespace {

// led_trigger_blink_oneshot's interval in the network device triggers.
constexpr const char *DEFAULT_ACTIVITY_MS = "50";

// The most words a verb takes after its name when it counts them itself,
// among its options.
constexpr int ANY_WORDS = -1;

// One row a verb: how it is called, what it does, its options and what runs
// it. Its help, "ledsim --help" and the argument count come from here.
struct verb {
    const char *name;
    const char *forms;        // what follows "ledsim NAME", one form a line
    const char *summary;      // what it does, each line indented by four
    const char *options;      // its options, "-h, --help" besides, one a line
    int min_words, max_words; // words after the name, options apart
    int (*dispatch)(const verb &self, int argc, char **argv);
};

const char *const HELP_OPTION = "  -h, --help         show this help\n";

void print_forms(const verb &v)
{
    const char *line = v.forms;
    while (*line) {
        const char *end = strchrnul(line, '\n');
        printf("  ledsim %s %.*s\n", v.name, static_cast<int>(end - line), line);
        line = *end ? end + 1 : end;
    }
}

int verb_help(const verb &v)
{
    fputs("Usage:\n", stdout);
    print_forms(v);
    printf("\n%s\nOptions:\n%s%s", v.summary, v.options ? v.options : "", HELP_OPTION);
    return 0;
}

// Says which word was not understood and where to read how to call, as
// getopt tools do.
int usage_error(const verb *v, const char *why, const char *word)
{
    gchar *shown = g_strescape(word, nullptr);
    fprintf(stderr, "ledsim: %s \"%s\"; try ledsim %s%s--help\n", why, shown, v ? v->name : "",
            v ? " " : "");
    g_free(shown);
    return 2;
}

// For a verb whose words are missing or too many.
int count_error(const verb &v)
{
    fprintf(stderr, "ledsim: wrong number of arguments for \"%s\"; try ledsim %s --help\n", v.name,
            v.name);
    return 2;
}

// For a verb that counts its words: how many it takes and how many it got.
int count_error(const verb &v, int count)
{
    const char *plural = v.max_words > 1 ? "s" : "";
    if (v.min_words == v.max_words)
        fprintf(stderr, "ledsim: %s takes %d argument%s, not %d; try ledsim %s --help\n", v.name,
                v.max_words, plural, count, v.name);
    else
        fprintf(stderr, "ledsim: %s takes %d or %d arguments, not %d; try ledsim %s --help\n",
                v.name, v.min_words, v.max_words, count, v.name);
    return 2;
}

bool is_help(const char *word)
{
    return strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0;
}

// Named twice, one of the files would be left unwritten; an empty name
// writes none.
int set_output(const verb &run, const char *option, const char *file, std::string &path)
{
    if (!path.empty())
        return usage_error(&run, "only one file for", option);
    if (!*file)
        return usage_error(&run, "empty file name for", option);
    path = file;
    return 0;
}

// Options may stand before or after BOARD; the command starts after "--"
// or at the first word after BOARD that is no option.
int run_verb(const verb &self, int argc, char **argv)
{
    run_options options;
    int i = 0;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (is_help(argv[i]))
            return verb_help(self);
        int refused = 0;
        if (strcmp(argv[i], "--view") == 0)
            options.view = true;
        else if (strcmp(argv[i], "--virtual-clock") == 0)
            options.virtual_clock = true;
        else if (strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
            refused = set_output(self, "--trace", argv[++i], options.trace_path);
        else if (strncmp(argv[i], "--trace=", 8) == 0)
            refused = set_output(self, "--trace", argv[i] + 8, options.trace_path);
        else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            refused = set_output(self, "--record", argv[++i], options.record_path);
        else if (strncmp(argv[i], "--record=", 9) == 0)
            refused = set_output(self, "--record", argv[i] + 9, options.record_path);
        else if (strcmp(argv[i], "--trace") == 0 || strcmp(argv[i], "--record") == 0)
            return usage_error(&self, "missing argument for", argv[i]);
        else if (argv[i][0] == '-')
            return usage_error(&self, "unknown option", argv[i]);
        else if (options.board_path.empty())
            options.board_path = argv[i];
        else
            break;
        if (refused)
            return refused;
    }
    if (options.board_path.empty() || i >= argc)
        return count_error(self);
    options.command = argv + i;
    return run_on_board(options);
}

int check_verb(const verb &, int, char **argv)
{
    const char *path = argv[0];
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
int plot_verb(const verb &self, int argc, char **argv)
{
    std::vector<const char *> paths;
    const char *picture = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i])) {
            return verb_help(self);
        } else if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 == argc)
                return usage_error(&self, "missing argument for", argv[i]);
            picture = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage_error(&self, "unknown option", argv[i]);
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (!picture || paths.empty() || paths.size() > 2)
        return count_error(self);
    if (is_recording(paths[0]))
        return exec_plot_program("recordings", picture, paths);
    if (paths.size() > 1)
        return usage_error(&self, "two files to plot are recordings, not traces:", paths[0]);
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

int diff_verb(const verb &self, int argc, char **argv)
{
    std::vector<const char *> paths;
    diff_options options;
    bool in_only = false;
    for (int i = 0; i < argc; ++i) {
        const char *word = argv[i];
        if (is_help(word)) {
            return verb_help(self);
        } else if (strcmp(word, "--tolerance") == 0) {
            if (i + 1 == argc)
                return usage_error(&self, "missing argument for", word);
            char *end = nullptr;
            const long long ms = g_ascii_strtoll(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || ms < 0 || ms > 3600000) {
                fprintf(stderr, "ledsim: --tolerance wants milliseconds from 0 to 3600000\n");
                return 2;
            }
            options.tolerance_ms = ms;
            in_only = false;
        } else if (strcmp(word, "--period-tolerance") == 0) {
            if (i + 1 == argc)
                return usage_error(&self, "missing argument for", word);
            char *end = nullptr;
            const long long percent = g_ascii_strtoll(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || percent < 0 || percent > 100) {
                fprintf(stderr, "ledsim: --period-tolerance wants a percentage from 0 to 100\n");
                return 2;
            }
            options.period_percent = percent;
            in_only = false;
        } else if (strcmp(word, "--only") == 0) {
            in_only = true;
        } else if (word[0] == '-') {
            return usage_error(&self, "unknown option", word);
        } else if (in_only) {
            options.only.emplace_back(word);
        } else {
            paths.push_back(word);
        }
    }
    if (paths.size() != 2)
        return count_error(self);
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

// capture and sample parse their own words; their help is kept here.
int device_verb(const verb &self, int argc, char **argv)
{
    const int status =
        strcmp(self.name, "capture") == 0 ? capture_verb(argc, argv) : sample_verb(argc, argv);
    return status == WANTS_HELP ? verb_help(self) : status;
}

// plug, unplug and advance: the verb and its one word, to the board.
int control_verb(const verb &self, int, char **argv)
{
    return control_request(std::string(self.name) + " " + argv[0]);
}

int activity_verb(const verb &self, int argc, char **argv)
{
    return control_request(std::string(self.name) + " " + argv[0] + " " +
                           (argc == 2 ? argv[1] : DEFAULT_ACTIVITY_MS));
}

const verb VERBS[] = {
    {"run", "[OPTION]... BOARD [--] COMMAND [ARG...]",
     "    Run COMMAND with BOARD served at /sys/class/leds, in a private\n"
     "    namespace; exits with COMMAND's status. Options may stand before or\n"
     "    after BOARD; the command starts after \"--\" or at the first word\n"
     "    after BOARD that is no option.\n",
     "  --view             draw the board on the terminal as it changes (plain\n"
     "                     lines without one, or with NO_COLOR)\n"
     "  --trace FILE       record every write and what the LEDs show (FILE \"-\"\n"
     "                     is standard error)\n"
     "  --record FILE      write what every LED showed, for \"diff\"\n"
     "  --virtual-clock    the board's time stands still but for \"advance\"\n",
     0, ANY_WORDS, run_verb},
    {"plot", "TRACE -o FILE\nRECORDING [RECORDING] -o FILE",
     "    Draw what the LEDs showed over the run a trace or a recording\n"
     "    records, as FILE (.svg or .png), or as a Value Change Dump for\n"
     "    logic-analyser viewers (.vcd); two recordings (those of a failed\n"
     "    diff) one above the other, LED by LED.\n",
     "  -o FILE            the picture or dump to write\n", 0, ANY_WORDS, plot_verb},
    {"check", "BOARD", "    Check a board description and say what is wrong with it.\n", nullptr, 1,
     1, check_verb},
    {"unplug", "LED",
     "    Inside \"ledsim run\": remove an LED (a kernel LED such as power:red,\n"
     "    or all channels of power).\n",
     nullptr, 1, 1, control_verb},
    {"plug", "LED", "    Inside \"ledsim run\": add an unplugged LED back.\n", nullptr, 1, 1,
     control_verb},
    {"activity", "TRIGGER [MS]",
     "    Inside \"ledsim run\": activity on a device trigger of the board;\n"
     "    its LEDs blink once, MS milliseconds on and off (default 50).\n",
     nullptr, 1, 2, activity_verb},
    {"advance", "MS", "    Inside \"ledsim run --virtual-clock\": move the board's time on.\n",
     nullptr, 1, 1, control_verb},
    {"diff", "[OPTION]... EXPECTED ACTUAL",
     "    Compare two recordings: exit 0 when every LED showed the same, 1 with\n"
     "    the first difference of each LED that did not, 2 on bad input.\n",
     "  --tolerance MS     times may differ by MS milliseconds (default 50)\n"
     "  --period-tolerance PERCENT\n"
     "                     a blink's or double flash's period and times on\n"
     "                     may differ by PERCENT of the expected (default 10),\n"
     "                     at most MS\n"
     "  --only LED...      compare these LEDs only\n",
     0, ANY_WORDS, diff_verb},
    {"capture", "[DIR] [-o BOARD]",
     "    Write a board description of the real LEDs in DIR (default\n"
     "    /sys/class/leds) as they are now, to BOARD or standard output.\n",
     "  -o BOARD           the board description to write\n", 0, ANY_WORDS, device_verb},
    {"sample", "[DIR] --record FILE [OPTION]... [--for SECONDS | [--] COMMAND [ARG...]]",
     "    Record what the real LEDs in DIR show, sampled HZ times a second,\n"
     "    while COMMAND runs or for SECONDS.\n",
     "  --record FILE      the recording to write\n"
     "  --board BOARD      the board a golden recording was made on, for \"diff\"\n"
     "  --rate HZ          samples a second (default 100)\n"
     "  --for SECONDS      sample this long, without a command\n",
     0, ANY_WORDS, device_verb},
};

int tool_help()
{
    fputs("Usage:\n", stdout);
    for (const verb &v : VERBS) {
        print_forms(v);
        fputs(v.summary, stdout);
    }
    printf("  ledsim VERB --help\n"
           "    The options of VERB.\n"
           "\n"
           "Options:\n"
           "%s"
           "  -V, --version      show the version\n",
           HELP_OPTION);
    return 0;
}

// A verb with a fixed number of words: "--" ends its options, which are
// help alone.
int dispatch_counted(const verb &v, int argc, char **argv)
{
    std::vector<char *> words;
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        if (!options_ended && strcmp(argv[i], "--") == 0)
            options_ended = true;
        else if (!options_ended && is_help(argv[i]))
            return verb_help(v);
        else if (!options_ended && argv[i][0] == '-' && argv[i][1] != '\0')
            return usage_error(&v, "unknown option", argv[i]);
        else
            words.push_back(argv[i]);
    }
    const int count = static_cast<int>(words.size());
    if (count < v.min_words || count > v.max_words)
        return count_error(v, count);
    return v.dispatch(v, count, words.data());
}

// What a verb printed must have been written; _exit, as exit() must not be
// called again here.
void check_standard_output()
{
    if (!close_standard_output("ledsim"))
        _exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char **argv)
{
    atexit(check_standard_output);
    if (argc < 2) {
        fputs("ledsim: no verb given; try ledsim --help\n", stderr);
        return 2;
    }
    const char *name = argv[1];
    for (const verb &v : VERBS) {
        if (strcmp(name, v.name) != 0)
            continue;
        if (v.max_words == ANY_WORDS)
            return v.dispatch(v, argc - 2, argv + 2);
        return dispatch_counted(v, argc - 2, argv + 2);
    }
    if (is_help(name))
        return tool_help();
    if (strcmp(name, "--version") == 0 || strcmp(name, "-V") == 0) {
        puts("ledsim " LED_VERSION);
        return 0;
    }
    if (name[0] == '-')
        return usage_error(nullptr, "unknown option", name);
    return usage_error(nullptr, "unknown verb", name);
}
