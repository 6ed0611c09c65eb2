// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// The one grammar of ledsim's verbs, getopt's: "--name=VALUE" or
// "--name VALUE", "-xVALUE" or "-x VALUE", short flags bundled ("-ab"), a
// unique prefix of a long name, "--" to end the options (a verb that runs
// a command takes the operands it needs after it, then the command);
// -h/--help and -V/--version on every verb.

enum class value_kind { none, required, optional };

struct verb_option {
    const char *name; // the long name, without "--"; null for a short option alone
    char letter;      // the short name, or 0
    value_kind value;
    const char *value_name; // "FILE", shown in the help
    const char *help;       // its lines, "\n" between them
    // It may be given more than once, each value kept ("--only LED").
    bool repeatable = false;
};

// Whether a verb runs a command: the words after its last operand.
enum class command_kind { none, optional, required };

struct verb_syntax {
    const char *name;
    std::vector<verb_option> options;
    int min_words, max_words; // operands, options and command apart
    command_kind command = command_kind::none;
};

struct verb_call {
    struct given {
        const verb_option *option;
        std::string value; // empty for a flag or an optional value left out
        bool has_value;
    };
    std::vector<given> options; // in the order given
    std::vector<std::string> words;
    char **command = nullptr; // null-terminated, or null
    bool help = false, version = false;

    // An option is named by its long name, or by its letter when it has
    // none ("o" for -o).
    bool has(const char *name) const;
    // The value of the option named `name`, or null when it is not given.
    const std::string *value(const char *name) const;
    // Every value of a repeatable option, in order.
    std::vector<std::string> values(const char *name) const;
};

// Reads the words after the verb's name. An option given twice (but for a
// repeatable one), an empty value, an unknown or ambiguous option (naming
// the options it could be) or a wrong number of operands is said on
// standard error, naming the word and the help to read, and returns false.
bool parse_verb(const verb_syntax &syntax, int argc, char **argv, verb_call &call);

// "ledsim: WHY "WORD"; try ledsim VERB --help" (VERB null for ledsim's
// own), the word escaped. Returns 2, the status of a usage error.
int usage_error(const char *verb, const std::string &why, const std::string &word);
// "ledsim: WHY; try ledsim VERB --help". Returns 2.
int usage_error(const char *verb, const std::string &why);

// The options' lines of a verb's help, -h and -V last.
std::string options_help(const verb_syntax &syntax);
