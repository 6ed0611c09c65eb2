// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "command.h"

#include <gtest/gtest.h>

namespace {

// Checks how parse_words and parse_script turn text into commands, and what input_error says when
// they refuse it. Tables hold plain text: split cuts it at white space, parse_words makes commands
// of the words, and shown writes the commands back as text, so one string comparison covers their
// order, count and values. Refusals go through expect_refused, which also fails when nothing is
// thrown. The script tests hand whole texts and a source name to parse_script and look at the
// message.
std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// A command as the plug-in would receive it, one line of text per command.
std::string shown(const command &c)
{
    switch (c.what) {
    case verb::set:
        return "set " + std::to_string(c.led) + " " + std::to_string(c.colour);
    case verb::trigger:
        return "trigger " + std::to_string(c.led) + " " + c.trigger + " " +
               std::to_string(c.colour);
    case verb::network:
        return std::string("network ") + (c.network_on ? "1" : "0");
    case verb::brightness:
        // Without a number the command asks for the value instead of setting it; the question mark
        // keeps that apart from brightness 0.
        return c.brightness ? "brightness " + std::to_string(*c.brightness) : "brightness ?";
    case verb::panel:
        return "panel";
    case verb::wait:
        return "wait " + std::to_string(c.milliseconds);
    }
    return "";
}

std::string shown(const std::vector<command> &commands)
{
    std::string text;
    for (const command &c : commands)
        text += (text.empty() ? "" : "; ") + shown(c);
    return text;
}

TEST(command_words, names_numbers_and_separators_give_the_host_calls)
{
    // Names become the numbers the plug-in takes: "set power red" gives LED 2 and colour 3, while
    // "set 22 0" passes through. A comma may hang on a word or stand alone, and leading, doubled
    // or trailing commas make no empty command. 0, 255 and 3600000 are the edges of their ranges;
    // the next test refuses 256 and 3600001.
    struct {
        const char *words;
        const char *calls;
    } cases[] = {
        {"set power red", "set 2 3"},
        {"set status green", "set 21 2"},
        {"set status2 blue", "set 20 6"},
        {"set status+status2 white", "set 1 0"},
        {"set 1 9", "set 1 9"},
        {"set 22 0", "set 22 0"},
        {"set recording_front yellow", "set 17 5"},
        {"set default off", "set 0 1"},
        {"set mute magenta", "set 12 7"},
        {"set sata cyan", "set 19 8"},
        {"trigger status timer green", "trigger 21 timer 2"},
        {"trigger 3 none 1", "trigger 3 none 1"},
        {"network on , network off", "network 1; network 0"},
        {"brightness 0, brightness 255, brightness", "brightness 0; brightness 255; brightness ?"},
        {"panel, wait 0 , wait 3600000,", "panel; wait 0; wait 3600000"},
        {", set power red ,, panel", "set 2 3; panel"},
        // Any printable name: the kernel decides which triggers exist.
        {"trigger power tr\xc3\xa4ger+1/x red", "trigger 2 tr\xc3\xa4ger+1/x 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(shown(parse_words(split(c.words))), c.calls);
    }
}

// The message is searched for as a part, so a row may give any telling piece of a long text.
// Commands that do come back are shown, which tells what the bad input was taken for.
void expect_refused(const std::vector<std::string> &words, const std::string &message)
{
    try {
        const auto commands = parse_words(words);
        ADD_FAILURE() << "taken: " << shown(commands);
    } catch (const input_error &e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
}

TEST(command_words, bad_input_is_named_in_the_message)
{
    // The first two rows share their words because each checks another piece of one message. 23 is
    // a number out of range, while -1 is looked up as a name. The long row of nines must be
    // refused, not wrapped into range. Without a comma, a second command is an unexpected word.
    struct {
        const char *words;
        const char *message;
    } cases[] = {
        {"set powr red", "unknown LED \"powr\"; LEDs are default, status, power,"},
        {"set powr red", "status2, status+status2 (both status LEDs), or an identifier 0 to 22"},
        {"set power purple",
         "unknown colour \"purple\"; colours are off, red, green, blue, yellow, "
         "magenta, cyan, white, or a code 0 to 9"},
        {"set 23 red", "bad number \"23\" for an LED identifier: give 0 to 22"},
        {"set power 10", "bad number \"10\" for a colour code: give 0 to 9"},
        {"set -1 red", "unknown LED \"-1\""},
        {"brightness 256", "bad number \"256\" for the brightness: give 0 to 255"},
        {"brightness 4o", "bad number \"4o\""},
        {"brightness +4", "bad number \"+4\""},
        {"brightness 99999999999999999999999", "bad number \"99999999999999999999999\""},
        {"wait 3600001", "bad number \"3600001\" for the wait in milliseconds"},
        {"network maybe", "unknown network mode \"maybe\"; give on or off"},
        {"blink power", "unknown command \"blink\"; commands are set, trigger, network, "
                        "brightness, panel, wait"},
        {"set power", "\"set\" needs more words; usage: set LED COLOUR"},
        {"panel now", "unexpected \"now\" after \"panel\"; usage: panel"},
        {"set power red panel", "unexpected \"panel\" after \"set\""},
        {"panel, set power redd", "unknown colour \"redd\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        expect_refused(split(c.words), c.message);
    }
}

// Words as a script or the command line can hold them, which no split of
// text at white space makes.
TEST(command_words, words_no_command_takes_are_refused_and_shown_escaped)
{
    using namespace std::string_literals;
    // The s suffix keeps the NUL in the word; a plain literal would end at "tim". Split literals
    // end a hex escape before "er", whose e is itself a hex digit. Doubled backslashes in the
    // expected text stand for the visible escapes that the message prints. A no-break space comes
    // back as it is, while the zero-width space is escaped.
    struct {
        const char *name;
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {"NUL", {"trigger", "power", "tim\0er"s, "red"}, "word \"tim\\x00er\" holds a NUL byte"},
        {"escape", {"set", "power\x1b[2J", "red"}, "word \"power\\x1b[2J\" holds a control"},
        {"DEL", {"panel\x7f"}, "word \"panel\\x7f\" holds a control character"},
        {"C1 control", {"set", "power", "red\xc2\x85"}, "word \"red\\u0085\" holds a control"},
        {"new line", {"set", "power\nred"}, "word \"power\\nred\" holds a control character"},
        {"stray byte", {"set", "pow\xffr", "red"}, "word \"pow\\xffr\" is not valid UTF-8"},
        {"cut sequence", {"set", "power", "red\xe2\x82"}, "word \"red\\xe2\\x82\" is not valid"},
        {"overlong", {"panel", "\xc0\xaf"}, "word \"\\xc0\\xaf\" is not valid UTF-8"},
        {"surrogate", {"\xed\xa0\x80"}, "word \"\\xed\\xa0\\x80\" is not valid UTF-8"},
        {"empty trigger", {"trigger", "power", "", "red"}, "empty trigger name"},
        {"space", {"trigger", "power", "tim er", "red"}, "trigger name \"tim er\" holds white"},
        {"no-break space",
         {"trigger", "power",
          "tim\xc2\xa0"
          "er",
          "red"},
         "trigger name \"tim\xc2\xa0"
         "er\" holds white space"},
        {"zero-width space",
         {"trigger", "power",
          "tim\xe2\x80\x8b"
          "er",
          "red"},
         "trigger name \"tim\\u200ber\" holds an unprintable character"},
        {"quote and backslash", {"set", "\"\\", "red"}, "unknown LED \"\\\"\\\\\"; LEDs are"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(c.words, c.message);
    }
}

TEST(command_words, a_huge_word_is_quoted_by_its_first_64_bytes)
{
    const std::string huge = std::string(64, 'x') + std::string(1 << 20, 'y');
    try {
        parse_words({"set", huge, "red"});
        ADD_FAILURE() << "taken";
    } catch (const input_error &e) {
        const std::string message = e.what();
        // rfind from position 0 can match at the very start alone, so this is a prefix test: 64 x,
        // then the dots, with no y between them.
        EXPECT_EQ(message.rfind("unknown LED \"" + std::string(64, 'x') + "...\"; LEDs are", 0), 0u)
            << message.substr(0, 200);
        EXPECT_LT(message.size(), 1000u);
    }
}

TEST(command_script, comments_and_blank_lines_are_skipped)
{
    // Covers a comment behind a command, a leading tab, a carriage return before the newline, two
    // commands on one line and a last line without a newline. A carriage return kept in the word
    // would spoil "green".
    const auto commands = parse_script("# start\n\nset power red # the power LED\n"
                                       "\t trigger status timer green\r\npanel, wait 5\n#",
                                       "demo.led");
    EXPECT_EQ(shown(commands), "set 2 3; trigger 21 timer 2; panel; wait 5");
}

TEST(command_script, every_bad_line_is_named_and_nothing_is_returned)
{
    try {
        parse_script("set power red\nset powr red\npanel\nbrightness 300\n", "demo.led");
        ADD_FAILURE() << "taken";
    } catch (const input_error &e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("demo.led line 2: unknown LED \"powr\"", 0), 0u) << message;
        EXPECT_NE(message.find("\ndemo.led line 4: bad number \"300\""), std::string::npos)
            << message;
        EXPECT_EQ(message.find("line 1"), std::string::npos) << message;
    }
}

TEST(command_script, a_long_line_is_refused_and_a_flood_of_bad_lines_is_counted)
{
    struct {
        const char *name;
        std::string text;
        std::vector<std::string> lines; // the message, line by line
    } cases[] = {
        {"the longest line",
         "set power red" + std::string(4096 - 13, ' ') + "\n" + std::string(4096, '#') +
             "\nbrightness 256\n",
         {"s.led line 3: bad number \"256\" for the brightness: give 0 to 255"}},
        {"one byte more",
         "panel\n" + std::string(4097, '#') + "\n",
         {"s.led line 2: longer than 4096 bytes"}},
        {"NUL in a line",
         std::string("panel\n#\0\ntrigger power a\0b red\n", 31),
         {"s.led line 3: word \"a\\x00b\" holds a NUL byte"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse_script(c.text, "s.led");
            ADD_FAILURE() << "taken";
        } catch (const input_error &e) {
            std::string expected;
            for (const std::string &line : c.lines)
                expected += (expected.empty() ? "" : "\n") + line;
            EXPECT_EQ(e.what(), expected);
        }
    }
    // Of 100000 bad lines the first 20 are quoted and the other 99980 are counted in a closing
    // line, which bounds the message.
    std::string flood;
    for (int line = 0; line < 100000; ++line)
        flood += "set power re\n";
    try {
        parse_script(flood, "s.led");
        ADD_FAILURE() << "taken";
    } catch (const input_error &e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("s.led line 20: unknown colour \"re\""), std::string::npos);
        EXPECT_EQ(message.find("s.led line 21:"), std::string::npos);
        const std::string last = "\ns.led: 99980 more bad lines";
        EXPECT_EQ(message.substr(message.size() - last.size()), last);
    }
}

} // namespace
