// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "verb_grammar.h"

#include "common/text_escape.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>

namespace {

// getopt's values of the long options, apart from every character, so
// that optopt tells a bad long option from a bad short one.
constexpr int FIRST_LONG = 256;

// The help's second column.
constexpr size_t HELP_COLUMN = 21;

struct getopt_tables {
    std::string letters;
    std::vector<option> names;
    int help, version; // the values of --help and --version
};

getopt_tables tables_of(const verb_syntax &syntax)
{
    getopt_tables t;
    // "-": operands come in order, so that the first word of a command
    // ends the options; ":" tells a missing value from an unknown option.
    t.letters = "-:hV";
    int value = FIRST_LONG;
    for (const verb_option &o : syntax.options) {
        const int has = o.value == value_kind::none       ? no_argument
                        : o.value == value_kind::required ? required_argument
                                                          : optional_argument;
        if (o.name)
            t.names.push_back({o.name, has, nullptr, value});
        if (o.letter)
            t.letters += std::string(1, o.letter) + (has == required_argument   ? ":"
                                                     : has == optional_argument ? "::"
                                                                                : "");
        ++value;
    }
    t.help = value++;
    t.version = value;
    t.names.push_back({"help", no_argument, nullptr, t.help});
    t.names.push_back({"version", no_argument, nullptr, t.version});
    t.names.push_back({nullptr, 0, nullptr, 0});
    return t;
}

const verb_option *option_of(const verb_syntax &syntax, int value)
{
    if (value >= FIRST_LONG)
        return &syntax.options[static_cast<size_t>(value - FIRST_LONG)];
    for (const verb_option &o : syntax.options)
        if (o.letter == value)
            return &o;
    return nullptr;
}

// What verb_call knows an option by: its long name, or its letter.
std::string key_of(const verb_option &o)
{
    return o.name ? o.name : std::string(1, o.letter);
}

std::string option_word(const verb_option &o)
{
    return o.name ? std::string("--") + o.name : std::string("-") + o.letter;
}

// The long options that `word` ("--v", "--v=1") is a prefix of, as getopt
// finds them, "--view, --virtual-clock or --version"; empty for fewer
// than two.
std::string candidates(const getopt_tables &t, const std::string &word)
{
    const std::string prefix = word.substr(2, word.find('=') - 2);
    std::vector<std::string> found;
    for (const option &o : t.names) {
        if (o.name && std::string(o.name).rfind(prefix, 0) == 0)
            found.push_back(std::string("--") + o.name);
    }
    if (found.size() < 2)
        return "";
    std::string text = found.front();
    for (size_t i = 1; i < found.size(); ++i)
        text += (i + 1 == found.size() ? " or " : ", ") + found[i];
    return text;
}

// Said when getopt refuses a word; `argv[optind - 1]` is the word of a bad
// long option.
int refused(const verb_syntax &syntax, const getopt_tables &t, int answer, char **argv)
{
    const bool short_option = optopt > 0 && optopt < FIRST_LONG;
    if (short_option)
        return usage_error(syntax.name, answer == ':' ? "missing argument for" : "unknown option",
                           std::string("-") + static_cast<char>(optopt));
    if (answer == ':')
        return usage_error(syntax.name, "missing argument for",
                           option_word(*option_of(syntax, optopt)));
    const std::string word = argv[optind - 1];
    if (optopt >= FIRST_LONG)
        return usage_error(syntax.name, "no value is taken by", word);
    if (const std::string meant = candidates(t, word); !meant.empty())
        return usage_error(syntax.name,
                           "ambiguous option " + quoted(word) + ", which could be " + meant);
    return usage_error(syntax.name, "unknown option", word);
}

bool add_option(const verb_syntax &syntax, const verb_option &o, verb_call &call)
{
    const std::string word = option_word(o);
    if (!o.repeatable && call.has(key_of(o).c_str()))
        return usage_error(syntax.name, quoted(word) + " given twice") == 0;
    if (optarg && !*optarg)
        return usage_error(syntax.name, "empty value for", word) == 0;
    call.options.push_back({&o, optarg ? optarg : "", optarg != nullptr});
    return true;
}

// After the options: a verb that runs a command takes its first word after
// the operands, or after "--".
bool check_count(const verb_syntax &syntax, const verb_call &call)
{
    const int count = static_cast<int>(call.words.size());
    if (count < syntax.min_words || count > syntax.max_words) {
        const std::string plural = syntax.max_words > 1 ? "s" : "";
        const std::string wanted = syntax.min_words == syntax.max_words
                                       ? std::to_string(syntax.max_words) + " argument" + plural
                                       : std::to_string(syntax.min_words) + " or " +
                                             std::to_string(syntax.max_words) + " arguments";
        return usage_error(syntax.name, std::string(syntax.name ? syntax.name : "ledsim") +
                                            " takes " + wanted + ", not " +
                                            std::to_string(count)) == 0;
    }
    if (syntax.command == command_kind::required && !call.command)
        return usage_error(syntax.name, "no command given") == 0;
    return true;
}

std::string left_column(const verb_option &o)
{
    std::string text = "  ";
    if (o.letter)
        text += std::string("-") + o.letter + (o.name ? ", " : "");
    if (o.name)
        text += std::string("--") + o.name;
    if (o.value == value_kind::required)
        text += std::string(" ") + o.value_name;
    else if (o.value == value_kind::optional)
        text += std::string(o.name ? "[=" : "[") + o.value_name + "]";
    return text;
}

} // namespace

bool verb_call::has(const char *name) const
{
    return value(name) != nullptr;
}

const std::string *verb_call::value(const char *name) const
{
    for (const given &g : options)
        if (key_of(*g.option) == name)
            return &g.value;
    return nullptr;
}

std::vector<std::string> verb_call::values(const char *name) const
{
    std::vector<std::string> all;
    for (const given &g : options)
        if (key_of(*g.option) == name)
            all.push_back(g.value);
    return all;
}

bool parse_verb(const verb_syntax &syntax, int argc, char **argv, verb_call &call)
{
    const getopt_tables t = tables_of(syntax);
    opterr = 0;
    optind = 0; // glibc starts afresh
    for (int answer;
         (answer = getopt_long(argc, argv, t.letters.c_str(), t.names.data(), nullptr)) != -1;) {
        if (answer == 1 && syntax.command != command_kind::none &&
            static_cast<int>(call.words.size()) == syntax.max_words) {
            call.command = argv + optind - 1;
            return check_count(syntax, call);
        } else if (answer == 1) {
            call.words.emplace_back(optarg);
        } else if (answer == 'h' || answer == t.help) {
            call.help = true;
            return true;
        } else if (answer == 'V' || answer == t.version) {
            call.version = true;
            return true;
        } else if (answer == '?' || answer == ':') {
            return refused(syntax, t, answer, argv) == 0;
        } else if (!add_option(syntax, *option_of(syntax, answer), call)) {
            return false;
        }
    }
    // Only "--" ends the options before the last word: what follows it is
    // operands, and for a verb that runs a command, the operands it still
    // needs and then the command ("run -- BOARD COMMAND").
    int i = optind;
    for (; i < argc && (syntax.command == command_kind::none ||
                        static_cast<int>(call.words.size()) < syntax.min_words);
         ++i)
        call.words.emplace_back(argv[i]);
    if (i < argc)
        call.command = argv + i;
    return check_count(syntax, call);
}

int usage_error(const char *verb, const std::string &why, const std::string &word)
{
    return usage_error(verb, why + " " + quoted(word));
}

int usage_error(const char *verb, const std::string &why)
{
    fprintf(stderr, "ledsim: %s; try ledsim %s%s--help\n", why.c_str(), verb ? verb : "",
            verb ? " " : "");
    return 2;
}

std::string options_help(const verb_syntax &syntax)
{
    std::string help;
    const auto add = [&help](std::string left, const char *text) {
        left += left.size() + 2 > HELP_COLUMN ? "\n" + std::string(HELP_COLUMN, ' ')
                                              : std::string(HELP_COLUMN - left.size(), ' ');
        for (const char *line = text; *line;) {
            const char *end = strchrnul(line, '\n');
            help += left + std::string(line, end) + "\n";
            left = std::string(HELP_COLUMN, ' ');
            line = *end ? end + 1 : end;
        }
    };
    for (const verb_option &o : syntax.options)
        add(left_column(o), o.help);
    add("  -h, --help", "show this help");
    add("  -V, --version", "show the version");
    return help;
}
