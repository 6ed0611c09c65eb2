// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "device/device_verbs.h"

#include "common/output_file.h"
#include "device/capture.h"
#include "device/sample.h"

#include <cstdio>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

int wrong_call(const char *verb, const std::string &why)
{
    fprintf(stderr, "ledsim: %s; try ledsim %s --help\n", why.c_str(), verb);
    return 2;
}

bool is_help(const char *word)
{
    return strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0;
}

// The value of option `argv[i]`, moving `i` on to it; null when missing.
const char *option_value(int argc, char **argv, int &i)
{
    // The caller's loop steps once more and so passes over the value. Whatever follows counts as
    // one, dashes or not: "-o --help" names a file "--help".
    return i + 1 < argc ? argv[++i] : nullptr;
}

} // namespace

int capture_verb(int argc, char **argv)
{
    std::string dir = "/sys/class/leds";
    const char *board_path = nullptr;
    bool dir_given = false;
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i]))
            return WANTS_HELP;
        if (strcmp(argv[i], "-o") == 0) {
            if (!(board_path = option_value(argc, argv, i)))
                return wrong_call("capture", "missing argument for -o");
        } else if (argv[i][0] == '-' || dir_given) {
            return wrong_call("capture", std::string("unexpected \"") + argv[i] + "\"");
        } else {
            dir = argv[i];
            dir_given = true;
        }
    }
    std::string description, problem;
    // `board_path` is not touched until the whole description is in hand, so a failed capture
    // leaves an earlier board file as it was.
    if (!capture_board(dir, description, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    if (!board_path) {
        fputs(description.c_str(), stdout);
        return fflush(stdout) == 0 ? 0 : 1;
    }
    if (!write_output_file(board_path, description, problem)) {
        fprintf(stderr, "ledsim: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

int sample_verb(int argc, char **argv)
{
    sample_options options;
    bool dir_given = false;
    int i = 0;
    // `i` outlives the loop to mark where the command starts; it equals `argc` when there is none.
    for (; i < argc; ++i) {
        const char *word = argv[i];
        // The last branch below takes whatever is left of this list as --for, so an option added
        // here needs a branch ahead of it.
        const bool takes_value = strcmp(word, "--record") == 0 || strcmp(word, "--board") == 0 ||
                                 strcmp(word, "--rate") == 0 || strcmp(word, "--for") == 0;
        if (is_help(word))
            return WANTS_HELP;
        if (strcmp(word, "--") == 0) {
            ++i;
            break;
        }
        if (!takes_value && word[0] == '-')
            return wrong_call("sample", std::string("unknown option \"") + word + "\"");
        if (!takes_value) {
            // A second plain word starts the command even without "--": in "leds --record r blink
            // -n 3" the loop stops at "blink" and leaves "-n" to it.
            if (dir_given)
                break; // the command
            options.dir = word;
            dir_given = true;
            continue;
        }
        const char *value = option_value(argc, argv, i);
        if (!value)
            return wrong_call("sample", std::string("missing argument for ") + word);
        char *end = nullptr;
        if (strcmp(word, "--record") == 0) {
            options.record_path = value;
        } else if (strcmp(word, "--board") == 0) {
            options.board_path = value;
        } else if (strcmp(word, "--rate") == 0) {
            const guint64 hz = g_ascii_strtoull(value, &end, 10);
            // An empty value leaves `*end` at the terminator just as a good number does, so it
            // needs its own test. "-1" wraps to a huge number and fails the upper bound; the lower
            // one keeps sample_device from dividing by zero.
            if (!*value || *end || hz < 1 || hz > 10000)
                return wrong_call("sample", "--rate wants samples a second from 1 to 10000");
            options.rate_hz = static_cast<unsigned>(hz);
        } else {
            const double seconds = g_ascii_strtod(value, &end);
            // Negated so that NaN is refused too. The bound of 365 days shuts out infinity and
            // keeps the later conversion to microseconds within a long long.
            if (!*value || *end || !(seconds > 0) || seconds > 86400 * 365)
                return wrong_call("sample", "--for wants a number of seconds above 0");
            options.for_seconds = seconds;
        }
    }
    // Not a copy: the command is the tail of `argv`, and ends in the null it needs only if the
    // `argv` passed in does.
    if (i < argc)
        options.command = argv + i;
    if (options.record_path.empty())
        return wrong_call("sample", "--record FILE is needed");
    if (options.command && options.for_seconds)
        return wrong_call("sample", "--for and a command exclude each other");
    return sample_device(options);
}
