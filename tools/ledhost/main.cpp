// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledhost: a host LED service to drive the LED plug-in by hand or by script.
#include "command.h"
#include "plugin.h"
#include "run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <getopt.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <syslog.h>
#include <unistd.h>

namespace {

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
line holds one command and "#" starts a comment; the whole script is checked
before its first command runs.

Options:
  --plugin PATH   the plug-in to load (default: the one built beside this
                  program, else the installed libled_lib.so.1)
  --script FILE   read the commands from FILE, "-" for standard input
  --json          print each call and the panel as one JSON document a line
  -h, --help      show this help

Every plug-in call is printed with its arguments and result; the plug-in's
log messages appear on standard error. Exit status: 0 done, 1 the plug-in
could not be loaded or a call answered 0, 2 bad input (nothing was run).

Examples:
  ledhost set power red
  ledhost set status green, trigger network timer blue, panel
  ledhost brightness 40, panel, brightness 255
  ledhost network on, wait 2000, network off
  ledhost --script examples/demo.led
  echo 'set mute white' | ledhost --script -
)";

struct options {
    std::string plugin_path;
    std::string script;
    bool json = false;
    bool help = false;
    std::vector<std::string> words;
};

options parse_options(int argc, char **argv)
{
    static const option long_options[] = {
        {"plugin", required_argument, nullptr, 'p'},
        {"script", required_argument, nullptr, 's'},
        {"json", no_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    options o;
    // "+": the first command word ends the options.
    for (int c; (c = getopt_long(argc, argv, "+h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'p':
            o.plugin_path = optarg;
            break;
        case 's':
            o.script = optarg;
            break;
        case 'j':
            o.json = true;
            break;
        case 'h':
            o.help = true;
            break;
        default:
            throw input_error("try ledhost --help");
        }
    }
    o.words.assign(argv + optind, argv + argc);
    return o;
}

std::string read_script(const std::string &name)
{
    if (name == "-")
        return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::ifstream file(name);
    if (!file)
        throw input_error("cannot read the script " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<command> parse_commands(const options &o)
{
    if (!o.script.empty() && !o.words.empty())
        throw input_error("give commands or --script, not both");
    auto commands = o.script.empty() ? parse_words(o.words)
                                     : parse_script(read_script(o.script),
                                                    o.script == "-" ? "standard input" : o.script);
    if (commands.empty())
        throw input_error("no command given; try ledhost --help");
    return commands;
}

void report_bad_input(const std::string &message)
{
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        std::fprintf(stderr, "ledhost: %s\n", line.c_str());
}

} // namespace

int main(int argc, char **argv)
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
        commands = parse_commands(o);
    } catch (const input_error &e) {
        report_bad_input(e.what());
        return EXIT_BAD_INPUT;
    }
    output_style style;
    style.json = o.json;
    style.swatch = isatty(STDOUT_FILENO) && !std::getenv("NO_COLOR");
    try {
        const plugin led_plugin(o.plugin_path);
        // The plug-in logs under the host's identity; LOG_PERROR shows it here too.
        openlog("ledhost", LOG_PERROR, LOG_USER);
        const bool all_handled = run_commands(led_plugin, commands, style);
        closelog();
        return all_handled ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const plugin_error &e) {
        std::fprintf(stderr, "ledhost: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
