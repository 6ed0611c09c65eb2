// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "command.h"

#include "common/text_escape.h"

#include <charconv>
#include <climits>
#include <glib.h>
#include <sstream>

// Turns command-line words or script text into checked commands, without running any. parse_script
// splits each line into words and hands them to parse_words, which checks each word, cuts the list
// at commas and gives each piece to parse_command; that looks up the syntax, counts the arguments
// and converts them. Bad input is thrown as input_error: parse_words stops at the first, while
// parse_script collects them by line and throws once at the end. A name's position in this table
// is the number parse_led returns for it, except for "status", so the order matters.
const char *const record_names[RECORDS] = {
    "default",   "status",    "power",      "network", "wireless",      "audioconnector",
    "tally",     "amplifier", "indication", "dummy",   "battery",       "wifi",
    "mute",      "sd",        "helmet",     "charge",  "recording_top", "recording_front",
    "operation", "sata",      "status2",
};

namespace {

// Identifier 1 drives both status LEDs; the name "status" means it alone.
constexpr int STATUS_RECORD = 1;
// One past the last index of record_names, so it cannot clash with a number found by name.
constexpr int STATUS_ALONE = 21;
constexpr const char *STATUS_PAIR = "status+status2";
// The messages in parse_led and parse_colour spell out "0 to 22" and "0 to 9" themselves; change
// them together with these two limits.
constexpr unsigned LAST_IDENTIFIER = 22;
constexpr unsigned LAST_CODE = 9;

struct named_colour {
    const char *name;
    int code;
};
// Codes 4 and 9 have no name here and can be given only as numbers. The order is the one the error
// message lists.
constexpr named_colour colours[] = {
    {"off", 1},    {"red", 3},     {"green", 2}, {"blue", 6},
    {"yellow", 5}, {"magenta", 7}, {"cyan", 8},  {"white", 0},
};

// A script line longer than this is no command; refused before it is split.
constexpr size_t LONGEST_LINE = 4096;
// A script full of bad lines names this many, then counts the rest.
constexpr int NAMED_BAD_LINES = 20;

// What no command takes, in any word: a NUL byte (the plug-in would see the
// word cut short), a control character, or bytes that are not UTF-8.
void check_word(const std::string &word)
{
    // Must come before the loop below, which walks a C string and would stop at the NUL, leaving
    // the rest unchecked.
    if (word.find('\0') != std::string::npos)
        throw input_error("word " + quoted(word) + " holds a NUL byte");
    // next_character and g_utf8_get_char rely on valid UTF-8, so this has to pass before the loop
    // runs.
    if (!g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr))
        throw input_error("word " + quoted(word) + " is not valid UTF-8");
    for (const char *c = word.c_str(); *c; c = next_character(c)) {
        if (g_unichar_iscntrl(g_utf8_get_char(c)))
            throw input_error("word " + quoted(word) + " holds a control character");
    }
}

// The kernel decides which triggers exist; a name it could never offer is
// refused here: empty, or with white space or unprintable characters.
std::string parse_trigger(const std::string &word)
{
    // parse_words keeps an empty word as an argument, so one can get this far.
    if (word.empty())
        throw input_error("empty trigger name");
    for (const char *c = word.c_str(); *c; c = next_character(c)) {
        const gunichar character = g_utf8_get_char(c);
        // White space is tested first because isgraph is false for it as well; the order picks the
        // more exact message.
        if (g_unichar_isspace(character))
            throw input_error("trigger name " + quoted(word) + " holds white space");
        if (!g_unichar_isgraph(character))
            throw input_error("trigger name " + quoted(word) + " holds an unprintable character");
    }
    return word;
}

// Digits only, with no sign or space. parse_led and parse_colour use it to choose between a number
// and a name.
bool is_number(const std::string &word)
{
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// A decimal number from 0 to `last`; `what` names it in the message.
unsigned parse_number(const std::string &word, unsigned last, const std::string &what)
{
    unsigned long value = 0;
    const char *end = word.data() + word.size();
    // A number too big for unsigned long sets `error`, so a long run of digits is refused and does
    // not wrap. Leading zeros are accepted: "007" is 7.
    auto [stop, error] = std::from_chars(word.data(), end, value);
    if (!is_number(word) || error != std::errc() || stop != end || value > last)
        throw input_error("bad number " + quoted(word) + " for " + what + ": give 0 to " +
                          std::to_string(last));
    return static_cast<unsigned>(value);
}

// "1" and "status+status2" both give 1, "status" gives 21, "status2" gives 20 and "power" 2.
int parse_led(const std::string &word)
{
    if (is_number(word))
        return static_cast<int>(parse_number(word, LAST_IDENTIFIER, "an LED identifier"));
    if (word == STATUS_PAIR)
        return STATUS_RECORD;
    for (int index = 0; index < RECORDS; ++index) {
        if (word == record_names[index])
            return index == STATUS_RECORD ? STATUS_ALONE : index;
    }
    std::string valid;
    for (const char *name : record_names)
        valid += std::string(name) + ", ";
    throw input_error("unknown LED " + quoted(word) + "; LEDs are " + valid + STATUS_PAIR +
                      " (both status LEDs), or an identifier 0 to 22");
}

int parse_colour(const std::string &word)
{
    if (is_number(word))
        return static_cast<int>(parse_number(word, LAST_CODE, "a colour code"));
    // The list of names grows during the search but is used only if no name matches.
    std::string valid;
    for (const auto &colour : colours) {
        if (word == colour.name)
            return colour.code;
        valid += std::string(colour.name) + ", ";
    }
    throw input_error("unknown colour " + quoted(word) + "; colours are " + valid +
                      "or a code 0 to 9");
}

bool parse_switch(const std::string &word)
{
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    throw input_error("unknown network mode " + quoted(word) + "; give on or off");
}

// A new command needs a row in the table below and a case in parse_command's switch. The argument
// counts leave out the command word itself.
struct syntax {
    const char *name;
    verb what;
    const char *arguments; // as the usage shows them
    size_t least, most;    // number of arguments
};
constexpr syntax syntaxes[] = {
    {"set", verb::set, "LED COLOUR", 2, 2},
    {"trigger", verb::trigger, "LED TRIGGER COLOUR", 3, 3},
    {"network", verb::network, "on|off", 1, 1},
    {"brightness", verb::brightness, "[0-255]", 0, 1},
    {"panel", verb::panel, "", 0, 0},
    {"wait", verb::wait, "MILLISECONDS", 1, 1},
};

// The reference points into the static table, so it stays valid after the return.
const syntax &find_syntax(const std::string &word)
{
    std::string valid;
    for (const auto &s : syntaxes) {
        if (word == s.name)
            return s;
        valid += std::string(valid.empty() ? "" : ", ") + s.name;
    }
    throw input_error("unknown command " + quoted(word) + "; commands are " + valid);
}

// Needs at least one word; `finish` in parse_words calls it only with a non-empty list.
command parse_command(const std::vector<std::string> &words)
{
    const syntax &s = find_syntax(words[0]);
    const size_t given = words.size() - 1;
    if (given < s.least || given > s.most) {
        std::string usage = std::string(s.name) + (*s.arguments ? " " : "") + s.arguments;
        // The first word too many: "set power red now" has most = 2, so words[3], "now", is named.
        if (given > s.most)
            throw input_error("unexpected " + quoted(words[s.most + 1]) + " after " +
                              quoted(words[0]) + "; usage: " + usage);
        throw input_error(quoted(words[0]) + " needs more words; usage: " + usage);
    }
    command c;
    c.what = s.what;
    // The count check above guarantees that the words indexed in these cases exist.
    switch (s.what) {
    case verb::set:
        c.led = parse_led(words[1]);
        c.colour = parse_colour(words[2]);
        break;
    case verb::trigger:
        c.led = parse_led(words[1]);
        c.trigger = parse_trigger(words[2]);
        c.colour = parse_colour(words[3]);
        break;
    case verb::network:
        c.network_on = parse_switch(words[1]);
        break;
    // Without an argument c.brightness stays unset, which asks for a read instead of a write.
    case verb::brightness:
        if (given == 1)
            c.brightness = parse_number(words[1], 255, "the brightness");
        break;
    case verb::wait:
        // The longest wait is one hour.
        c.milliseconds = parse_number(words[1], 3600000, "the wait in milliseconds");
        break;
    case verb::panel:
        break;
    }
    return c;
}

} // namespace

std::vector<command> parse_words(const std::vector<std::string> &words)
{
    std::vector<command> commands;
    std::vector<std::string> current;
    // An empty list makes no command, so doubled, leading or trailing commas do no harm.
    auto finish = [&] {
        if (!current.empty())
            commands.push_back(parse_command(current));
        current.clear();
    };
    for (const std::string &word : words) {
        check_word(word);
        // "red," has kept = 3: "red" is added and the command ends. "," has kept = 0: nothing is
        // added, but the command still ends. A comma inside a word does not split it, so
        // "red,panel" stays one word.
        const size_t kept = word.find_last_not_of(',') + 1; // npos + 1 is 0: only commas
        // An empty word also has kept = 0 but is added, so that it gets refused as an argument and
        // does not vanish.
        if (kept > 0 || word.empty())
            current.push_back(word.substr(0, kept == 0 ? word.size() : kept));
        if (kept < word.size())
            finish();
    }
    // The last command usually has no comma after it.
    finish();
    return commands;
}

std::vector<command> parse_script(const std::string &text, const std::string &source)
{
    std::vector<command> commands;
    std::string errors;
    int bad_lines = 0;
    // Counts each bad line but writes out only the first ones: with 22 bad lines, 20 are named and
    // the closing line says 2 more.
    auto refuse = [&](int number, const std::string &why) {
        if (++bad_lines <= NAMED_BAD_LINES)
            errors += (errors.empty() ? "" : "\n") + escaped(source, PATH_MAX) + " line " +
                      std::to_string(number) + ": " + why;
    };
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.size() > LONGEST_LINE) {
            refuse(number, "longer than " + std::to_string(LONGEST_LINE) + " bytes");
            continue;
        }
        // A "#" starts a comment even in the middle of a word. Splitting at white space also drops
        // the carriage return of a CRLF line end.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> split;
        for (std::string word; words >> word;)
            split.push_back(word);
        try {
            // A line may hold several commands separated by commas. parse_words throws before it
            // returns anything, so a bad line adds none of its commands.
            for (command &c : parse_words(split))
                commands.push_back(std::move(c));
        } catch (const input_error &e) {
            refuse(number, e.what());
        }
    }
    if (bad_lines > NAMED_BAD_LINES)
        errors += "\n" + escaped(source, PATH_MAX) + ": " +
                  std::to_string(bad_lines - NAMED_BAD_LINES) + " more bad lines";
    // One bad line is enough to discard all the commands parsed so far.
    if (!errors.empty())
        throw input_error(errors);
    return commands;
}
