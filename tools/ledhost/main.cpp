// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledhost: a host LED service to drive the LED plug-in by hand or by script.
#include "command.h"
#include "common/standard_output.h"
#include "common/text_escape.h"
#include "plugin.h"
#include "run.h"
#include "script_file.h"

#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <optional>
#include <sstream>
#include <syslog.h>
#include <unistd.h>

namespace {

// Runs the ledhost program: options and commands are parsed first, then the plug-in is loaded and
// run_commands works through the list. host returns the exit status, 2 for bad input and 1 for a
// plug-in that fails. main registers check_the_end before anything else and sets main_returned
// only after host is back, so the exit handler can tell a normal end from an exit() called in
// between. That handler also closes standard output and can turn a success into a failure.
constexpr int EXIT_BAD_INPUT = 2;

constexpr const char *USAGE = R"(Usage: ledhost [OPTION]... COMMAND [, COMMAND]...
       ledhost [OPTION]... --script FILE
Loads the LED plug-in as the host LED service does, calls plugin_init, runs
the commands in order, and calls plugin_exit.

Commands:
  set LED COLOUR               show LED in a colour (plugin_set_action)
  trigger LED TRIGGER COLOUR   hand the LED's channels of COLOUR to a kernel
                               trigger, the others to "none" (plugin_set_trigger)
  network on|off               network LED under the network triggers or none
                               (plugin_set_networkled_mode)
  brightness [0-255]           set the global brightness, or show it
  panel                        show every LED as sysfs has it
  wait MILLISECONDS            pause

  LED     a name: default status power network wireless audioconnector tally
          amplifier indication dummy battery wifi mute sd helmet charge
          recording_top recording_front operation sata status2, or
          status+status2 for both status LEDs; or an identifier 0-22
          (1 both status LEDs, 21 status alone, 22 status2)
  COLOUR  off red green blue yellow magenta cyan white, or a code 0-9
          (0 white, 1 off, 2 green, 3 red, 4 white, 5 red+green, 6 blue,
          7 red+blue, 8 green+blue, 9 white)

Separate commands with a "," word, or end a word with ",". In a script each
line holds one command and "#" starts a comment; the whole script is read
and checked before its first command runs.

Options (anywhere before a "--" word; after it every word is a command's,
such as a trigger name that starts with "-"):
  --plugin PATH   the plug-in file to load, which must export the eight entry
                  points; a name without a slash is a file in the current
                  directory, never searched for in the library path
                  (default: the one built beside this program, else the
                  installed libled_lib.so.1)
  --script FILE   read the commands from FILE (at most 1 MiB), "-" for
                  standard input
  --json          print each call, the panel and the plug-in's messages as
                  JSON, one record a line; each call's messages in its record
  -q, --quiet     hide the plug-in's informational messages
  -h, --help      show this help
  -V, --version   show the version

Every plug-in call is printed with its arguments and result; the plug-in's
log messages appear on standard error after the call that logged them.
Exit status: 0 done; 1 the plug-in could not be loaded, or a call failed:
it answered 0 or logged an error (plugin_init and plugin_exit too), or the
plug-in ended ledhost itself, or standard output could not be written;
2 bad input (nothing was run).

Examples:
  ledhost set power red
  ledhost set status green, trigger network timer blue, panel
  ledhost brightness 40, panel, brightness 255
  ledhost network on, wait 2000, network off
  ledhost --script examples/demo.led
  echo 'set mute white' | ledhost --script -
)";

// An empty plugin_path selects the default plug-in. `script` is optional so that a script that was
// not given differs from one with an empty name.
struct options {
    std::string plugin_path;
    std::optional<std::string> script;
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> words;
};

// getopt's own messages would name the program by its path and show the
// word unescaped.
[[noreturn]] void refuse_option(const std::string &why, const std::string &word)
{
    throw input_error(why + " " + quoted(word) + "; try ledhost --help");
}

// Values of the long options, apart from every character, so that optopt
// tells a bad long option from a bad short one.
enum long_option : int { PLUGIN = 256, SCRIPT, JSON, QUIET, HELP, VERSION };

options parse_options(int argc, char **argv)
{
    // getopt_long needs the all-zero row to find the end of the table.
    static const option long_options[] = {
        {"plugin", required_argument, nullptr, PLUGIN},
        {"script", required_argument, nullptr, SCRIPT},
        {"json", no_argument, nullptr, JSON},
        {"quiet", no_argument, nullptr, QUIET},
        {"help", no_argument, nullptr, HELP},
        {"version", no_argument, nullptr, VERSION},
        {nullptr, 0, nullptr, 0},
    };
    options o;
    // Silences getopt's own messages; refuse_option words them instead.
    opterr = 0;
    // ":": a missing argument is told apart from an unknown option.
    for (int c; (c = getopt_long(argc, argv, ":hqV", long_options, nullptr)) != -1;) {
        switch (c) {
        case PLUGIN:
            // Empty would mean the default plug-in.
            if (!*optarg)
                throw input_error("empty plug-in path for --plugin");
            // If --plugin is repeated, the last path wins, whereas a second --script is refused.
            o.plugin_path = optarg;
            break;
        case SCRIPT:
            if (o.script)
                throw input_error("--script given twice; give one script");
            o.script = optarg;
            break;
        case JSON:
            o.json = true;
            break;
        case QUIET:
        case 'q':
            o.quiet = true;
            break;
        case HELP:
        case 'h':
            o.help = true;
            break;
        case VERSION:
        case 'V':
            o.version = true;
            break;
        // Reached for '?', an option that is unknown or misused, and for ':', a missing argument.
        default: {
            // A short option is one character of its word; a long one the whole word.
            const bool short_option = optopt > 0 && optopt < PLUGIN;
            // For "-x" optopt is 'x', giving "-x", even if it stood in a group such as "-qx". For
            // "--plugin" without a path optopt is 256, so the word getopt has just passed,
            // argv[optind - 1], is shown whole.
            const std::string word = short_option ? std::string("-") + static_cast<char>(optopt)
                                                  : std::string(argv[optind - 1]);
            refuse_option(c == ':' ? "missing argument for" : "unknown option", word);
        }
        }
    }
    // GNU getopt_long moves the words that are not options to the end of argv, so from optind on
    // they are all command words, in their given order.
    o.words.assign(argv + optind, argv + argc);
    return o;
}

std::vector<command> parse_commands(const options &o)
{
    // Checked before the script is read, so a wrong call does not wait for standard input.
    if (o.script && !o.words.empty())
        throw input_error("give commands or --script, not both");
    auto commands = o.script ? parse_script(read_script(*o.script), script_source(*o.script))
                             : parse_words(o.words);
    // Also catches a script of nothing but comments and a command line of nothing but commas.
    if (commands.empty())
        throw input_error("no command given; try ledhost --help");
    return commands;
}

void report_bad_input(const std::string &message)
{
    // parse_script joins its errors with newlines; splitting them here puts the program name
    // before each. Escaping the whole message at this point would turn those newlines into text.
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        std::fprintf(stderr, "ledhost: %s\n", line.c_str());
}

// On a terminal the panel draws each lamp: in colour unless NO_COLOR says
// otherwise.
std::optional<colour_depth> swatch_wanted()
{
    if (!isatty(STDOUT_FILENO))
        return std::nullopt;
    return terminal_colour_depth();
}

// Read by check_the_end when the process exits; false until host has returned.
bool main_returned = false;

// A plug-in may call exit() itself (in its constructor, say): that is no
// success, whatever status it gives. What was printed must have been
// written. _exit, as exit() must not be called again here.
void check_the_end()
{
    // Covers an exit() at any moment before host returns, including while the plug-in is loaded,
    // and replaces its status with 1.
    if (!main_returned) {
        std::fputs("ledhost: the plug-in ended ledhost before its work was done\n", stderr);
        _exit(EXIT_FAILURE);
    }
    // This can still change the result: if main returned 0 but the last output cannot be flushed,
    // to a full disk for example, the process ends with 1.
    if (!close_standard_output("ledhost"))
        _exit(EXIT_FAILURE);
}

int host(int argc, char **argv)
{
    options o;
    std::vector<command> commands;
    // All input is checked before the plug-in is even loaded.
    try {
        o = parse_options(argc, argv);
        if (o.help) {
            std::fputs(USAGE, stdout);
            return EXIT_SUCCESS;
        }
        if (o.version) {
            std::puts("ledhost " LED_VERSION);
            return EXIT_SUCCESS;
        }
        commands = parse_commands(o);
    } catch (const input_error &e) {
        report_bad_input(e.what());
        return EXIT_BAD_INPUT;
    }
    output_style style;
    style.json = o.json;
    style.quiet = o.quiet;
    style.swatch = swatch_wanted();
    try {
        const plugin led_plugin(o.plugin_path);
        // The plug-in logs under the host's identity; ledhost shows its messages itself.
        openlog("ledhost", 0, LOG_USER);
        const bool all_done = run_commands(led_plugin, commands, style);
        closelog();
        return all_done ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const plugin_error &e) {
        std::fprintf(stderr, "ledhost: %s\n", escaped(e.what()).c_str());
        return EXIT_FAILURE;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Exit handlers run in reverse order of registration, so those registered later, while the
    // plug-in loads or runs, come before this one, and what they print is still flushed and
    // checked.
    std::atexit(check_the_end);
    const int status = host(argc, argv);
    // Must stay after host; set any earlier, it would let an exit() from the plug-in pass for a
    // normal end.
    main_returned = true;
    return status;
}
