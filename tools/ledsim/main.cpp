// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim: a simulated LED board. Serves the kernel's LED class from a
// board description, so that a host and the plug-in run without hardware.
#include "board_listing.h"
#include "common/output_file.h"
#include "common/standard_output.h"
#include "common/text_escape.h"
#include "device/capture.h"
#include "device/sample.h"
#include "diff_report.h"
#include "model/board_file.h"
#include "run.h"
#include "server/control.h"
#include "server/control_message.h"
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "verb_grammar.h"
#include "view/plot_program.h"
#include "web/playback_page.h"
#include "web/web_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <string>
#include <unistd.h>

namespace {

// led_trigger_blink_oneshot's interval in the network device triggers.
constexpr unsigned long DEFAULT_ACTIVITY_MS = 50;

// One row a verb: how it is called, what it does, its grammar and what runs
// it. Its help and "ledsim --help" come from here.
struct verb {
    verb_syntax syntax;
    const char *forms;   // what follows "ledsim NAME", one form a line
    // Printed as it stands, so it must end in a newline; verb_help puts an empty line before and
    // after it.
    const char *summary; // what it does, each line indented by four
    // Called once parse_verb has accepted the command line and neither help nor version was asked
    // for. What it returns becomes main's return value.
    int (*dispatch)(const verb_call &call);
};

// strchrnul gives the end of the string when no newline is left, so the last form needs no newline
// of its own. The three forms of plot come out as three lines, each beginning with "ledsim plot".
void print_forms(const verb &v)
{
    const char *line = v.forms;
    while (*line) {
        const char *end = strchrnul(line, '\n');
        printf("  ledsim %s %.*s\n", v.syntax.name, static_cast<int>(end - line), line);
        // Past a newline, but not past the terminating NUL: standing on it ends the loop, where
        // one step more would read beyond the string.
        line = *end ? end + 1 : end;
    }
}

int verb_help(const verb &v)
{
    fputs("Usage:\n", stdout);
    print_forms(v);
    printf("\n%s\nOptions:\n%s", v.summary, options_help(v.syntax).c_str());
    return 0;
}

int print_version()
{
    puts("ledsim " LED_VERSION);
    return 0;
}

// A whole number from `min` to `max`, digits alone, else a usage error
// that names the rule.
bool read_number(const char *verb, const std::string &text, guint64 min, guint64 max,
                 const char *what, guint64 &number)
{
    // GLib refuses a sign, white space, an empty text and a number out of range alike, so one
    // message serves for each. `what` has to read on into it: "--period-tolerance wants a
    // percentage" goes on as "from 0 to 100, not" and the text given.
    if (g_ascii_string_to_unsigned(text.c_str(), 10, min, max, &number, nullptr))
        return true;
    usage_error(verb, std::string(what) + " from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not " + quoted(text));
    return false;
}

int run_verb(const verb_call &call)
{
    run_options options;
    options.board_path = call.words[0];
    options.view = call.has("view");
    options.web = call.has("web");
    // The address is optional: options.web alone says that the panel is wanted, and an empty
    // address passes unchecked as none given.
    if (const std::string *address = call.value("web")) {
        std::string host, problem;
        unsigned port = 0;
        // host and port are parsed to be thrown away: a malformed address is a usage error here,
        // before run_on_board is called, and run_on_board gets the text itself.
        if (!address->empty() && !parse_listen_address(*address, host, port, problem))
            return usage_error("run", problem);
        options.web_address = *address;
    }
    options.virtual_clock = call.has("virtual-clock");
    if (const std::string *trace = call.value("trace"))
        options.trace_path = *trace;
    if (const std::string *record = call.value("record"))
        options.record_path = *record;
    options.command = call.command;
    return run_on_board(options);
}

int check_verb(const verb_call &call)
{
    const std::string &path = call.words[0];
    board b;
    std::string problem;
    const bool valid = load_board(path.c_str(), b, problem);
    if (!valid)
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
    // A failed load can leave b half filled, so check_json gets null in its place, with the
    // problem. The problem has gone to standard error by then in both forms; without --json,
    // standard output stays empty.
    if (call.has("json"))
        fputs(check_json(path, valid ? &b : nullptr, problem).c_str(), stdout);
    else if (valid)
        printf("%s: %zu LEDs, %zu triggers besides none\n", escaped(path).c_str(), b.leds.size(),
               b.triggers.size());
    return valid ? 0 : 1;
}

int leds_verb(const verb_call &call)
{
    const std::string &path = call.words[0];
    board b;
    std::string problem;
    // Unlike check, a board that does not load gives no JSON object here, even with --json:
    // standard output stays empty and the status is 1.
    if (!load_board(path.c_str(), b, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    fputs((call.has("json") ? leds_json(path, b) : leds_text(b)).c_str(), stdout);
    return 0;
}

// "plot TRACE -o FILE" or "plot RECORDING [RECORDING] -o FILE".
int plot_verb(const verb_call &call)
{
    const std::string *picture = call.value("o");
    if (!picture)
        return usage_error("plot", "no picture to write: give -o FILE");
    std::vector<const char *> paths;
    for (const std::string &path : call.words)
        paths.push_back(path.c_str());
    const std::string *board = call.value("board");
    // The end of the file name chooses between the page and the plot program. Case counts:
    // FILE.HTML is not taken for a page.
    const bool page = g_str_has_suffix(picture->c_str(), ".html");
    if (board && !page)
        return usage_error("plot", "--board is for a page (-o FILE.html), not", *picture);
    if (page && !is_recording(paths[0]))
        return usage_error("plot", "a page plays recordings, not traces:", paths[0]);
    if (page)
        return write_playback_page(paths, board ? board->c_str() : nullptr, picture->c_str());
    // From here on no page is wanted. The first file decides what is drawn: a recording may have a
    // second beside it, a trace may not, so "plot a.trace b.trace -o x.svg" ends in the usage
    // error below.
    if (is_recording(paths[0]))
        return exec_plot_program("recordings", picture->c_str(), paths);
    if (paths.size() > 1)
        return usage_error("plot", "two files to plot are recordings, not traces:", paths[0]);
    return exec_plot_program("trace", picture->c_str(), paths);
}

// Recordings of different boards cannot be compared LED by LED.
bool same_board(const recording &a, const recording &b)
{
    // Both headers must have been read before this is asked. The LEDs are compared besides the
    // board's name, since two descriptions of one name can differ in their LEDs.
    if (a.board != b.board || a.leds != b.leds || a.led_channels != b.led_channels) {
        fprintf(stderr, "ledsim: %s and %s are recordings of different boards (%s and %s)\n",
                a.path.c_str(), b.path.c_str(), a.board.c_str(), b.board.c_str());
        return false;
    }
    return true;
}

// Fills in what was given and leaves the other defaults of diff_options. False means that the
// usage error is out already, so the caller just has to return 2.
bool read_diff_options(const verb_call &call, diff_options &options)
{
    guint64 number = 0;
    if (const std::string *ms = call.value("tolerance")) {
        if (!read_number("diff", *ms, 0, 3600000, "--tolerance wants milliseconds", number))
            return false;
        options.tolerance_ms = static_cast<long long>(number);
    }
    if (const std::string *percent = call.value("period-tolerance")) {
        if (!read_number("diff", *percent, 0, 100, "--period-tolerance wants a percentage", number))
            return false;
        options.period_percent = static_cast<long long>(number);
    }
    // Each --only names one LED or several, separated by commas.
    for (const std::string &list : call.values("only")) {
        // "a,,b" splits into "a", "" and "b", and the empty one clears `named`. The loop still
        // runs to its end, so that the names are freed in one place before the list is refused.
        char **names = g_strsplit(list.c_str(), ",", -1);
        bool named = true;
        for (char **name = names; *name; ++name) {
            named = named && **name;
            options.only.emplace_back(*name);
        }
        g_strfreev(names);
        if (!named) {
            usage_error("diff", "--only wants LED names separated by commas, not " + quoted(list));
            return false;
        }
    }
    return true;
}

int diff_verb(const verb_call &call)
{
    // Status 1 is kept for recordings that differ, so the failures on the way, from a bad option
    // to a JUnit file that cannot be written, return 2.
    diff_options options;
    if (!read_diff_options(call, options))
        return 2;
    // Both read in one pass, as they are compared: headers first.
    recording expected, actual;
    std::string problem;
    recording_reader expected_file(call.words[0].c_str(), expected);
    recording_reader actual_file(call.words[1].c_str(), actual);
    // The first header that fails ends it: with both files bad, the message is about EXPECTED.
    if (!expected_file.header(problem) || !actual_file.header(problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 2;
    }
    if (!same_board(expected, actual))
        return 2;
    // same_board has shown that both recordings have the same LEDs, so looking in the expected one
    // is enough. A misspelt name is refused, as a filter that matches no LED could pass for two
    // equal recordings.
    for (const std::string &led : options.only) {
        if (std::find(expected.leds.begin(), expected.leds.end(), led) == expected.leds.end()) {
            fprintf(stderr, "ledsim: %s has no LED %s\n", expected.path.c_str(),
                    quoted(led).c_str());
            return 2;
        }
    }
    std::vector<led_difference> report;
    if (!diff_recording_files(expected_file, expected, actual_file, actual, options, report,
                              problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 2;
    }
    // diff_outcome holds references, so the four locals must outlive it.
    const diff_outcome outcome{expected, actual, options, report};
    // The XML file comes besides what is printed, with or without --json. It is written first, so
    // when that fails nothing goes to standard output and the status is 2 even for equal
    // recordings.
    if (const std::string *junit = call.value("junit")) {
        if (!write_output_file(*junit, diff_junit(outcome), problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return 2;
        }
    }
    if (call.has("json"))
        fputs(diff_json(outcome).c_str(), stdout);
    else
        for (const led_difference &difference : report)
            printf("%s\n", difference.text.c_str());
    return report.empty() ? 0 : 1;
}

int capture_verb(const verb_call &call)
{
    std::string description, problem;
    // The description is built whole before any of it goes out, so a failed capture prints none of
    // it and does not touch the file named by -o.
    if (!capture_board(call.words.empty() ? "/sys/class/leds" : call.words[0], description,
                       problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    const std::string *board_path = call.value("o");
    if (!board_path) {
        fputs(description.c_str(), stdout);
        return 0;
    }
    if (!write_output_file(*board_path, description, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

int sample_verb(const verb_call &call)
{
    sample_options options;
    if (!call.words.empty())
        options.dir = call.words[0];
    const std::string *record = call.value("record");
    if (!record)
        return usage_error("sample", "--record FILE is needed");
    options.record_path = *record;
    if (const std::string *board_path = call.value("board"))
        options.board_path = *board_path;
    guint64 hz = 0;
    if (const std::string *rate = call.value("rate")) {
        if (!read_number("sample", *rate, LOWEST_SAMPLE_RATE_HZ, HIGHEST_SAMPLE_RATE_HZ,
                         "--rate wants samples a second", hz))
            return 2;
        options.rate_hz = static_cast<unsigned>(hz);
    }
    if (const std::string *text = call.value("for")) {
        // Digits, and a fraction after a point: no sign, space, exponent or
        // hexadecimal, which strtod would take.
        const bool decimal = !text->empty() && g_ascii_isdigit(text->front()) &&
                             text->back() != '.' &&
                             text->find_first_not_of("0123456789.") == std::string::npos &&
                             std::count(text->begin(), text->end(), '.') <= 1;
        // A text of the wrong form counts as 0 and so gets the same message as a real 0. "2.5"
        // gives 2.5; ".5", "5." and "1e3" are refused. g_ascii_strtod reads the point as decimal
        // in every locale.
        const double seconds = decimal ? g_ascii_strtod(text->c_str(), nullptr) : 0;
        // 86400 * 365 is 31536000 seconds, which itself still passes.
        if (!(seconds > 0) || seconds > 86400 * 365)
            return usage_error("sample",
                               "--for wants seconds above 0, at most a year, as digits (2.5), not",
                               *text);
        options.for_seconds = seconds;
    }
    options.command = call.command;
    // An accepted --for is above 0, so for_seconds itself tells that it was given. With neither of
    // the two, the decision is left to sample_device.
    if (options.command && options.for_seconds)
        return usage_error("sample", "--for and a command exclude each other");
    return sample_device(options);
}

// A request is words on one line, as no board names an LED or a trigger
// with a space (model/board_file.cpp): any other name is a usage error.
bool request_name(const char *verb, const std::string &name)
{
    // The cast matters where char is signed: the first byte of "é" in UTF-8, 0xC3, would be -61
    // there, count as below the space and be refused.
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != '\x7f';
    });
    // all_of is true of an empty name, so that is asked separately.
    if (printable && !name.empty())
        return true;
    usage_error(verb, "no board has a name with white space or a control character:", name);
    return false;
}

// plug and unplug: the verb and its LED, to the board.
int plug_verb(const verb_call &call)
{
    if (!request_name("plug", call.words[0]))
        return 2;
    return control_request(request_text({request_verb::plug, call.words[0]}));
}

int unplug_verb(const verb_call &call)
{
    if (!request_name("unplug", call.words[0]))
        return 2;
    return control_request(request_text({request_verb::unplug, call.words[0]}));
}

int activity_verb(const verb_call &call)
{
    if (!request_name("activity", call.words[0]))
        return 2;
    guint64 ms = DEFAULT_ACTIVITY_MS;
    if (call.words.size() == 2 &&
        !read_number("activity", call.words[1], 0, MAX_REQUEST_MS, "MS wants milliseconds", ms))
        return 2;
    return control_request(
        request_text({request_verb::activity, call.words[0], static_cast<unsigned long>(ms)}));
}

int advance_verb(const verb_call &call)
{
    guint64 ms = 0;
    if (!read_number("advance", call.words[0], 0, MAX_REQUEST_MS, "MS wants milliseconds", ms))
        return 2;
    // advance concerns the board's time as a whole, so the name in the request stays empty.
    return control_request(
        request_text({request_verb::advance, "", static_cast<unsigned long>(ms)}));
}

using value = value_kind;

// A row's options give the long name or null, the short letter or 0, whether an argument is taken,
// its name, the help and whether the option may be repeated; the numbers after them are the fewest
// and the most words. The functions above ask for options by the same text, as in has("json") or
// value("o"), and the compiler does not tie the two together, so rename both. A function that
// reads words[0] unasked needs a fewest of 1. The rows also set the order of "ledsim --help".
const verb VERBS[] = {
    {{"run",
      {{"view", 0, value::none, nullptr,
        "draw the board on the terminal as it changes (plain\n"
        "lines without one; NO_COLOR drops only the colour)"},
       {"web", 0, value::optional, "ADDRESS:PORT",
        "serve the board's panel to a browser while the command\n"
        "runs (default 127.0.0.1 on a free port); the page's\n"
        "address, with its token, goes to standard error"},
       {"trace", 0, value::required, "FILE",
        "record every write and what the LEDs show (FILE \"-\"\nis standard error)"},
       {"record", 0, value::required, "FILE", "write what every LED showed, for \"diff\""},
       {"virtual-clock", 0, value::none, nullptr,
        "the board's time stands still but for \"advance\""}},
      1,
      1,
      command_kind::required},
     "[OPTION]... BOARD [--] COMMAND [ARG...]",
     "    Run COMMAND with BOARD served at /sys/class/leds, in a private\n"
     "    namespace; exits with COMMAND's status. Options may stand before or\n"
     "    after BOARD; the command starts after \"--\" or at the first word\n"
     "    after BOARD that is no option.\n",
     run_verb},
    {{"plot",
      {{nullptr, 'o', value::required, "FILE", "the picture, dump or page to write"},
       {"board", 0, value::required, "BOARD",
        "for a page: the board whose panel it shows (default:\nthe one the recording names, "
        "beside it)"}},
      1,
      2},
     "TRACE -o FILE\nRECORDING [RECORDING] -o FILE\nRECORDING [RECORDING] [--board BOARD] -o "
     "FILE.html",
     "    Draw what the LEDs showed over the run a trace or a recording\n"
     "    records, as FILE (.svg or .png), or as a Value Change Dump for\n"
     "    logic-analyser viewers (.vcd); two recordings (those of a failed\n"
     "    diff) one above the other, LED by LED. As FILE.html, a page that\n"
     "    plays the recordings on the board's panel, loading nothing: two\n"
     "    side by side, with the differences diff reports.\n",
     plot_verb},
    {{"check", {{"json", 0, value::none, nullptr, "say it as one JSON object"}}, 1, 1},
     "[--json] BOARD",
     "    Check a board description and say what is wrong with it.\n",
     check_verb},
    {{"leds", {{"json", 0, value::none, nullptr, "list them as one JSON object"}}, 1, 1},
     "[--json] BOARD",
     "    List the LEDs of a board description: each lamp's channels, their\n"
     "    kernel LEDs, maxima, starting brightness and trigger.\n",
     leds_verb},
    {{"unplug", {}, 1, 1},
     "LED",
     "    Inside \"ledsim run\": remove an LED (a kernel LED such as power:red,\n"
     "    or all channels of power).\n",
     unplug_verb},
    {{"plug", {}, 1, 1},
     "LED",
     "    Inside \"ledsim run\": add an unplugged LED back.\n",
     plug_verb},
    {{"activity", {}, 1, 2},
     "TRIGGER [MS]",
     "    Inside \"ledsim run\": activity on a device trigger of the board;\n"
     "    its LEDs blink once, MS milliseconds on and off (default 50).\n",
     activity_verb},
    {{"advance", {}, 1, 1},
     "MS",
     "    Inside \"ledsim run --virtual-clock\": move the board's time on.\n",
     advance_verb},
    {{"diff",
      {{"tolerance", 0, value::required, "MS", "times may differ by MS milliseconds (default 50)"},
       {"period-tolerance", 0, value::required, "PERCENT",
        "a blink's or double flash's period and times on\n"
        "may differ by PERCENT of the expected (default 10),\n"
        "plus a sample period of a sampled recording, at most MS"},
       {"only", 0, value::required, "LED[,LED]...",
        "compare these LEDs only; given again, more of them", true},
       {"junit", 0, value::required, "FILE",
        "also write the outcome as JUnit XML, a test case\n"
        "an LED"},
       {"json", 0, value::none, nullptr, "print the outcome as one JSON object"}},
      2,
      2},
     "[OPTION]... EXPECTED ACTUAL",
     "    Compare two recordings: exit 0 when every LED showed the same, 1 with\n"
     "    the first difference of each LED that did not, 2 on bad input.\n",
     diff_verb},
    {{"capture",
      {{nullptr, 'o', value::required, "BOARD", "the board description to write"}},
      0,
      1},
     "[DIR] [-o BOARD]",
     "    Write a board description of the real LEDs in DIR (default\n"
     "    /sys/class/leds) as they are now, to BOARD or standard output.\n",
     capture_verb},
    {{"sample",
      {{"record", 0, value::required, "FILE", "the recording to write"},
       {"board", 0, value::required, "BOARD",
        "the board a golden recording was made on, for \"diff\""},
       {"rate", 0, value::required, "HZ", "samples a second (default 100)"},
       {"for", 0, value::required, "SECONDS", "sample this long, without a command"}},
      0,
      1,
      command_kind::optional},
     "[DIR] --record FILE [OPTION]... [--for SECONDS | [--] COMMAND [ARG...]]",
     "    Record what the real LEDs in DIR show, sampled HZ times a second,\n"
     "    while COMMAND runs or for SECONDS.\n",
     sample_verb},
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
           "%s",
           options_help(verb_syntax{"", {}, 0, 0}).c_str());
    return 0;
}

// ledsim's own words, without a verb: help and version alone.
int tool_options(int argc, char **argv)
{
    verb_call call;
    // The null name marks that no verb is meant, and the two zeros allow no words.
    if (!parse_verb(verb_syntax{nullptr, {}, 0, 0}, argc, argv, call))
        return 2;
    // With both flags set the version wins here, while dispatch looks at help first.
    if (call.version)
        return print_version();
    if (call.help)
        return tool_help();
    return usage_error(nullptr, "no verb given");
}

int dispatch(const verb &v, int argc, char **argv)
{
    verb_call call;
    // argv starts at the verb's name here, as main moves it on by one, so the name stands where a
    // program's own name would.
    if (!parse_verb(v.syntax, argc, argv, call))
        return 2;
    if (call.help)
        return verb_help(v);
    if (call.version)
        return print_version();
    return v.dispatch(call);
}

// What a verb printed must have been written; _exit, as exit() must not be
// called again here.
void check_standard_output()
{
    // Buffered output may fail only as it is flushed, on a full disk for example. The status the
    // verb returned, perhaps 0, then gives way to EXIT_FAILURE.
    if (!close_standard_output("ledsim"))
        _exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char **argv)
{
    // Registered before anything is printed, so that it runs on a return from main as well as on a
    // call of exit.
    atexit(check_standard_output);
    if (argc < 2) {
        fputs("ledsim: no verb given; try ledsim --help\n", stderr);
        return 2;
    }
    const char *name = argv[1];
    // Verbs go first and match as whole words: "ledsim ru" is an unknown verb.
    for (const verb &v : VERBS)
        if (strcmp(name, v.syntax.name) == 0)
            return dispatch(v, argc - 1, argv + 1);
    if (name[0] == '-')
        return tool_options(argc, argv);
    return usage_error(nullptr, "unknown verb", name);
}
