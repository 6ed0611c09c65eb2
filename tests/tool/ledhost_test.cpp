// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "host_run.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <sstream>
#include <unistd.h>

namespace {

// Runs ledhost and ledsim as child processes and compares exit status, output, error text and the
// writes that reached the LED files with literal expectations. The helpers of on_board start a
// command under ledsim, which simulates a board and traces its writes to a file in the test's
// scratch directory; writes() reads that trace once the command has ended. The loading tests need
// just the scratch directory, and those of messages and of the command line start the programs
// directly. Many expected texts are exact, so a change of wording in a tool must be made here too.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Splits at newlines without keeping them. A final newline adds no empty entry, so "a\nb" and
// "a\nb\n" both give two lines, while a blank line in the middle stays as an empty string and an
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A private directory for a test's trace and scripts.
class scratch_test : public testing::Test {
protected:
    // Set by SetUp and without a trailing slash, so users add "/" before a name. It stays empty
    // when SetUp skips the test or fails before the directory is made.
    std::string dir;

    void SetUp() override
    {
        gchar *made = g_dir_make_tmp("ledhost-test-XXXXXX", nullptr);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // with an empty dir.
        ASSERT_NE(made, nullptr);
        dir = made;
        g_free(made);
    }
    void TearDown() override
    {
        // googletest calls TearDown even after a skipped or failed SetUp. With dir still empty the
        // listing cannot be opened and nothing is deleted.
        if (GDir *listing = g_dir_open(dir.c_str(), 0, nullptr)) {
            // The directory is expected to be flat: g_remove does not descend, so a subdirectory
            // with something in it would stay and make the g_rmdir below fail. GLib leaves out "."
            // and ".." and owns the name it returns.
            while (const gchar *name = g_dir_read_name(listing))
                g_remove((dir + "/" + name).c_str());
            g_dir_close(listing);
        }
        g_rmdir(dir.c_str());
    }
    // Writes `contents` to `name` in the scratch directory, replacing a file of that name, and
    // returns the full path for use in a command or an expected message.
    std::string file(const std::string &name, const std::string &contents)
    {
        const std::string path = dir + "/" + name;
        // The size is passed explicitly because contents may hold NUL bytes; with -1 GLib would
        // stop at the first one and nul.led would be cut short.
        g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                            nullptr);
        return path;
    }
};

// ledhost on the test board, the board's writes traced.
class on_board : public scratch_test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the scratch directory is not made and the body
        // does not run. A machine that cannot simulate the board thus reports a skip with its
        // reason instead of failures.
        if (const auto why = board_unavailable())
            GTEST_SKIP() << *why;
        scratch_test::SetUp();
    }
    outcome run(const std::vector<std::string> &command, const std::vector<std::string> &env = {},
                const std::string &input = {})
    {
        // Time stands still: a blink would change what the panel reads.
        std::vector<std::string> argv = {
            LEDSIM, "run", "--virtual-clock", "--trace", trace_path(), TEST_BOARD, "--"};
        // The command follows "--", which ends ledsim's own options, so that dashes in the
        // command's words reach the command. The status the tests compare is that of the command,
        // handed on by ledsim.
        argv.insert(argv.end(), command.begin(), command.end());
        return run_program(argv, env, input);
    }
    // Like run(), but on a board of the caller's choice and with the clock running; it takes
    // neither environment nor input.
    outcome run_on(const char *board, const std::vector<std::string> &command)
    {
        std::vector<std::string> argv = {LEDSIM, "run", "--trace", trace_path(), board, "--"};
        argv.insert(argv.end(), command.begin(), command.end());
        return run_program(argv);
    }
    // Takes the words by value since the program's path is put in front of them. The words are
    // ledhost's options and commands, without a shell in between.
    outcome host(std::vector<std::string> words, const std::string &input = {})
    {
        words.insert(words.begin(), LEDHOST);
        return run(words, {}, input);
    }
    // The writes the board took, as "file "bytes" = result", without their times.
    std::vector<std::string> writes()
    {
        std::vector<std::string> taken;
        for (const std::string &line : lines_of(read_file(trace_path()))) {
            // A trace line has the time, a space, then the kind of event. For a line without a
            // space, find gives npos and adding 1 wraps to 0, which the test for kind > 0 rejects.
            const size_t kind = line.find(' ') + 1;
            if (kind > 0 && line.compare(kind, 6, "write ") == 0)
                taken.push_back(line.substr(kind + 6));
        }
        return taken;
    }
    std::string trace_path()
    {
        return dir + "/trace";
    }
};

// Covers a script from its text to the state of the files: the calls ledhost prints, the writes in
// the trace, and what the LED files hold after ledhost has ended.
TEST_F(on_board, a_script_drives_the_board_and_dimming_to_0_and_back_returns_the_trigger)
{
    const std::string script = file("sequence.led", "# The status LED blinks green.\n"
                                                    "set power red\n"
                                                    "trigger status timer green   # host trigger\n"
                                                    "network on\n"
                                                    "\n"
                                                    "brightness 0\n"
                                                    "brightness 255\n");
    // The script's path travels as $0, so it needs no quoting inside the shell text. The cat must
    // run within the same ledsim run, as the simulated files are seen there, and && keeps it from
    // hiding a failure of ledhost.
    const outcome result = run(
        {"sh", "-c",
         std::string(LEDHOST) + " --script \"$0\" && cd /sys/class/leds && "
                                "cat power:red/brightness status:green/trigger network:red/trigger",
         script});
    ASSERT_EQ(result.status, 0) << result.err;
    // The first five lines are ledhost's, one for each command; the comments and the blank line of
    // the script yield none. The last three are cat's, with the chosen trigger in brackets as the
    // kernel shows it.
    EXPECT_EQ(result.out, "plugin_set_action(2, 3) = 1\n"
                          "plugin_set_trigger(21, \"timer\", 2)\n"
                          "plugin_set_networkled_mode(1) = 1\n"
                          "plugin_set_global_brightness(0)\n"
                          "plugin_set_global_brightness(255)\n"
                          "255\n"
                          "none [timer] network_red network_green network_blue\n"
                          // Dimming to 0 turned the network LED off, and it has no colour.
                          "[none] timer network_red network_green network_blue\n");
    // The number after "=" is the count of bytes the write took: "255" gives 3, "timer" 5,
    // "network_green" 13. A trigger set on one channel also sets the LED's other two to "none", so
    // that they do not mix into the colour.
    const std::vector<std::string> first = {
        "power:red/brightness \"255\" = 3",
        "power:green/brightness \"0\" = 1",
        "status:red/trigger \"none\" = 4",
        "status:green/trigger \"timer\" = 5",
        "status:blue/trigger \"none\" = 4",
        "network:red/trigger \"network_red\" = 11",
        "network:green/trigger \"network_green\" = 13",
        "network:blue/trigger \"network_blue\" = 12",
    };
    const auto all = writes();
    // Stops here if too few writes came: the iterator arithmetic in the next check would otherwise
    // run past the end of `all`. Later writes, those of the dimming, are left out of the
    // comparison.
    ASSERT_GE(all.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(first.size())),
              first);
    // One write comes from the trigger command and one from the return after dimming. A single one
    // would mean that the brightness command did not restore the trigger.
    EXPECT_EQ(std::count(all.begin(), all.end(), "status:green/trigger \"timer\" = 5"), 2);
    // The plug-in's log reaches the terminal under the host's identity.
    EXPECT_TRUE(
        contains(result.err, "ledhost: Could not open file /sys/class/leds/tally:red/trigger"))
        << result.err;
}

TEST_F(on_board, commands_come_from_standard_input_too)
{
    // "-" names standard input as the script. The comment after "brightness" is dropped, which
    // leaves the verb without a value: a question, answered with the current 255, and no write.
    const outcome result = host({"--script", "-"}, "set mute white\nbrightness # now\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "plugin_set_action(12, 0) = 1\nplugin_get_global_brightness() = 255\n");
    // mute has a red channel alone with a maximum of 1, so white at full brightness comes down to
    // the single write "1".
    EXPECT_EQ(writes(), std::vector<std::string>{"mute:red/brightness \"1\" = 1"});
}

TEST_F(on_board, a_call_the_plugin_does_not_handle_is_shown_and_fails_the_run)
{
    // The comma at the end of "red," closes the first command. The second still runs after the
    // first has failed, yet the status stays 1.
    const outcome result = host({"set", "sata", "red,", "set", "power", "green"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "plugin_set_action(19, 3) = 0\nplugin_set_action(2, 2) = 1\n");
    // The two lines are matched as one text, which also fixes their order: first what the plug-in
    // logged during the call, then ledhost's verdict on it.
    EXPECT_TRUE(contains(result.err, "ledhost: sataled not present\n"
                                     "ledhost: plugin_set_action(19, 3) failed: it answered 0\n"))
        << result.err;
    // A good call after a failed one must not be blamed for it.
    EXPECT_FALSE(contains(result.err, "plugin_set_action(2, 2) failed")) << result.err;
}

// Every write to the network LED fails with EIO, and plugin_init cannot
// open status:red nor read battery:green's maximum.
TEST_F(on_board, a_call_that_logs_an_error_fails_the_run_and_is_named)
{
    const std::vector<std::string> commands = {LEDHOST, "set",     "power", "red,",
                                               "set",   "network", "green"};
    const outcome text = run_on(FAULTY_BOARD, commands);
    EXPECT_EQ(text.status, 1) << text.err;
    // Both calls answer 1, so the return value alone would pass as success; what marks the second
    // as failed is the error logged while it ran.
    EXPECT_EQ(text.out, "plugin_set_action(2, 3) = 1\nplugin_set_action(3, 2) = 1\n");
    // The mute line in between is informational and does not count as a failure by itself.
    // plugin_init() is blamed for the errors on status:red and battery:green, the first of which
    // is checked in the JSON below.
    EXPECT_TRUE(contains(text.err, "ledhost: Read /sys/class/leds/battery:green/max_brightness "
                                   "failed: Input/output error\n"
                                   "ledhost: Could not open file /sys/class/leds/mute:red/trigger\n"
                                   "ledhost: plugin_init() failed: it logged an error\n"))
        << text.err;
    EXPECT_TRUE(contains(text.err,
                         "ledhost: Could not write file /sys/class/leds/network:red/brightness\n"
                         "ledhost: plugin_set_action(3, 2) failed: it logged an error\n"))
        << text.err;
    EXPECT_FALSE(contains(text.err, "plugin_set_action(2, 3) failed")) << text.err;

    std::vector<std::string> with_json = commands;
    // Inserted at index 1, right behind the program's path and before the first command.
    with_json.insert(with_json.begin() + 1, "--json");
    const outcome json = run_on(FAULTY_BOARD, with_json);
    EXPECT_EQ(json.status, 1) << json.err;
    // With --json the messages move into the records on standard output, so standard error stays
    // empty even though the run fails.
    EXPECT_EQ(json.err, "");
    const std::string init = R"({"type":"message","call":"plugin_init",)";
    // Messages of plugin_init are records of their own, while those of a later call sit in that
    // call's "messages" array. Lines are compared as whole strings, so the order of the keys
    // counts as well.
    EXPECT_EQ(lines_of(json.out),
              (std::vector<std::string>{
                  init + R"("priority":"err","text":"Could not open file )"
                         R"(/sys/class/leds/status:red/brightness"})",
                  init + R"("priority":"err","text":"Read /sys/class/leds/battery:green/)"
                         R"(max_brightness failed: Input/output error"})",
                  init + R"("priority":"info","text":"Could not open file )"
                         R"(/sys/class/leds/mute:red/trigger"})",
                  R"({"type":"call","call":"plugin_set_action","arguments":[2,3],"result":1,)"
                  R"("messages":[],"failed":false})",
                  R"({"type":"call","call":"plugin_set_action","arguments":[3,2],"result":1,)"
                  R"("messages":[{"priority":"err","text":"Could not write file )"
                  R"(/sys/class/leds/network:red/brightness"}],"failed":true})",
              }));
}

// The test board's tally LED has no trigger files: plugin_init tells so,
// at priority informational.
TEST_F(on_board, informational_messages_leave_the_status_as_it_is_and_q_hides_them)
{
    const std::string told = "ledhost: Could not open file /sys/class/leds/tally:red/trigger\n";
    const outcome plain = host({"set", "power", "red"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(contains(plain.err, told)) << plain.err;
    // The word "failed" must be missing altogether, since neither plugin_init nor the call may be
    // reported for an informational message.
    EXPECT_FALSE(contains(plain.err, "failed")) << plain.err;
    for (const char *quiet : {"-q", "--quiet"}) {
        SCOPED_TRACE(quiet);
        const outcome hidden = host({quiet, "set", "power", "red"});
        EXPECT_EQ(hidden.status, 0) << hidden.err;
        EXPECT_EQ(hidden.out, "plugin_set_action(2, 3) = 1\n");
        EXPECT_EQ(hidden.err, "");
    }
    // With --json, -q drops the whole record of the informational message and leaves the call's
    // record as the single line.
    const outcome json = host({"--json", "-q", "set", "power", "red"});
    EXPECT_EQ(json.out, R"({"type":"call","call":"plugin_set_action","arguments":[2,3],)"
                        R"("result":1,"messages":[],"failed":false})"
                        "\n");
}

// Status blinks green, power red, and two LEDs white at half brightness:
// mute (maximum 1) rounds down to off, tally (maximum 100) shows 50. The
// board's time stands still, so status is still dark before the timer's
// first edge: the 128 written meanwhile waits for it, as in the kernel.
const std::vector<std::string> known_state = {
    "set", "power", "red,",  "trigger", "status", "timer",      "green,", "set", "mute",  "white",
    ",",   "set",   "tally", "white",   ",",      "brightness", "128",    ",",   "panel",
};

// Output that cannot be written fails the run, with a message.
TEST_F(on_board, a_standard_output_that_cannot_be_written_fails_the_run)
{
    // Three ways of writing: the panel as text, JSON records, and the short answer to a question.
    // The last word of each names the case in a failure.
    const std::vector<std::string> commands[] = {
        {"panel"}, {"--json", "set", "power", "red,", "panel"}, {"brightness"}};
    for (const std::vector<std::string> &words : commands) {
        SCOPED_TRACE(words.back());
        // The second "sh" becomes $0, and "$@" is ledhost with its words. Writes to /dev/full fail
        // with ENOSPC, but a buffered stream may notice that no earlier than when it is flushed,
        // so ledhost has to check at the end too.
        std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" > /dev/full", "sh", LEDHOST};
        argv.insert(argv.end(), words.begin(), words.end());
        const outcome result = run(argv);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.err, "ledhost: cannot write standard output")) << result.err;
    }
}

TEST_F(on_board, the_panel_shows_a_known_state_as_text)
{
    // Commands are divided by a comma at the end of a word or by one standing alone; known_state
    // uses both forms.
    const outcome result = host(known_state);
    ASSERT_EQ(result.status, 0) << result.err;
    // At global 128 a maximum of 255 gives 128, which is 0x80 in #800000. A maximum of 100 gives
    // 128 * 100 / 255 = 50.2, cut to 50, shown as #808080. In the table "-" stands for a channel
    // or trigger that is absent, "?" for a maximum that is not known, and "green:timer" names the
    // channel that has the trigger.
    EXPECT_EQ(result.out,
              "plugin_set_action(2, 3) = 1\n"
              "plugin_set_trigger(21, \"timer\", 2)\n"
              "plugin_set_action(12, 0) = 1\n"
              "plugin_set_action(6, 0) = 1\n"
              "plugin_set_global_brightness(128)\n"
              "global brightness 128\n"
              "LED             red       green     blue      colour          trigger\n"
              "status          0/255     0/255     0/255     #000000 off     green:timer\n"
              "power           128/255   0/255     -         #800000 red     none\n"
              "network         0/255     0/255     0/255     #000000 off     none\n"
              "tally           50/100    50/100    50/100    #808080 white   -\n"
              "mute            0/1       -         -         #000000 off     none\n"
              "sd              0/?       -         -         #000000 off     none\n"
              "status2         0/255     0/255     0/255     #000000 off     none\n");
}

TEST_F(on_board, the_panel_shows_a_known_state_as_json)
{
    // The option goes in front of the commands; known_state itself is shared with the text test
    // and stays unchanged.
    std::vector<std::string> words = {"--json"};
    words.insert(words.end(), known_state.begin(), known_state.end());
    const outcome result = host(words);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = lines_of(result.out);
    // The informational message of plugin_init comes first: tally has no trigger files.
    ASSERT_EQ(lines.size(), 7u) << result.out;
    EXPECT_EQ(lines[0], R"({"type":"message","call":"plugin_init","priority":"info",)"
                        R"("text":"Could not open file /sys/class/leds/tally:red/trigger"})");
    EXPECT_EQ(lines[1], R"({"type":"call","call":"plugin_set_action","arguments":[2,3],)"
                        R"("result":1,"messages":[],"failed":false})");
    // Records of plugin_set_trigger and plugin_set_global_brightness have no "result" key, unlike
    // those of plugin_set_action.
    EXPECT_EQ(lines[2], R"({"type":"call","call":"plugin_set_trigger","arguments":[21,"timer",2],)"
                        R"("messages":[],"failed":false})");
    EXPECT_EQ(lines[5], R"({"type":"call","call":"plugin_set_global_brightness",)"
                        R"("arguments":[128],"messages":[],"failed":false})");
    // The expected document, built from its parts.
    auto channel = [](const char *brightness, const char *max, const char *trigger) {
        // The arguments go in as finished JSON: numbers without quotes, a trigger name with its
        // own quotes, or null. That is how a missing value can be told from a string.
        return std::string(R"({"brightness":)") + brightness + R"(,"max_brightness":)" + max +
               R"(,"trigger":)" + trigger + "}";
    };
    auto led = [](const char *name, const char *colour, const std::string &red,
                  const std::string &green, const std::string &blue) {
        // red, green and blue are objects made by channel(), or the bare word null for a channel
        // the LED does not have.
        return std::string(R"({"name":")") + name + R"(","colour":")" + colour + R"(","red":)" +
               red + R"(,"green":)" + green + R"(,"blue":)" + blue + "}";
    };
    const std::string off = channel("0", "255", R"("none")");
    // 50 of 100 is tally's share at global 128; its trigger is null because the LED has no trigger
    // files.
    const std::string half = channel("50", "100", "null");
    // The order is the panel's own and has to match the rows of the text test. For sd the "?" of
    // the table becomes a null maximum.
    const std::string leds[] = {
        led("status", "#000000", off, channel("0", "255", R"("timer")"), off),
        led("power", "#800000", channel("128", "255", R"("none")"), off, "null"),
        led("network", "#000000", off, off, off),
        led("tally", "#808080", half, half, half),
        led("mute", "#000000", channel("0", "1", R"("none")"), "null", "null"),
        led("sd", "#000000", channel("0", "null", R"("none")"), "null", "null"),
        led("status2", "#000000", off, off, off),
    };
    std::string expected = R"({"type":"panel","global_brightness":128,"leds":[)";
    // The comma goes before each entry but the first, which is known by its address. The loop
    // variable must stay a reference: a copy would have another address and put a comma before the
    // first entry as well.
    for (const std::string &l : leds)
        expected += (&l == leds ? "" : ",") + l;
    EXPECT_EQ(lines[6], expected + "]}");
}

// On a terminal each row has its lamp: in the colours the terminal shows,
// red staying red at every depth; dark, a shade that shows on any terminal;
// under NO_COLOR the same layout without colour.
TEST_F(on_board, the_panel_draws_each_lamp_on_a_terminal_in_the_colours_it_shows)
{
    // script runs the command on a pseudo-terminal, so ledhost finds a terminal at its standard
    // output although the test captures it. -e hands on the command's exit status, -c takes the
    // command as one shell string, and the typescript goes to /dev/null.
    const std::vector<std::string> on_terminal = {
        "script", "-qec", std::string(LEDHOST) + " set power red, panel", "/dev/null"};
    // COLORTERM is set empty where TERM should decide, so that a value from the tester's own
    // terminal does not leak in. NO_COLOR_X must not be taken for NO_COLOR, and NO_COLOR=0 still
    // turns colour off since its value is not empty. Palette entry 196 is the pure red of the 256
    // colours, 16 + 36 * 5, and 91 is bright red.
    const struct {
        std::vector<std::string> env;
        std::string red; // the power lamp's cells
    } cases[] = {
        // no-color.org: an empty NO_COLOR counts as not set.
        {{"COLORTERM=truecolor", "NO_COLOR="}, "\033[38;2;255;0;0m██\033[0m"},
        {{"COLORTERM=24bit", "NO_COLOR_X=1"}, "\033[38;2;255;0;0m██\033[0m"},
        {{"COLORTERM=", "TERM=xterm-256color"}, "\033[38;5;196m██\033[0m"},
        {{"COLORTERM=", "TERM=linux"}, "\033[91m██\033[0m"},
        {{"COLORTERM=truecolor", "NO_COLOR=1"}, "██"},
        {{"NO_COLOR=0"}, "██"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.env[0] + " " + c.env.back());
        const outcome result = run(on_terminal, c.env);
        ASSERT_EQ(result.status, 0) << result.err;
        // The lamp must stand directly before the colour's code, and the reset sequence belongs to
        // it, so the colour cannot run on into the text.
        EXPECT_TRUE(contains(result.out, c.red + " #ff0000 red")) << result.out;
        // The dark lamp has other glyphs than a lit one, so the two differ even without colour.
        EXPECT_TRUE(contains(result.out, "░░ #000000 off")) << result.out;
        // Just the two NO_COLOR cases expect bare cells; there no escape sequence may appear
        // anywhere in the output.
        if (c.red == "██") {
            EXPECT_FALSE(contains(result.out, "\033[")) << result.out;
        }
    }
    // Not on a terminal: no lamp column at all.
    const outcome piped = run({LEDHOST, "set", "power", "red,", "panel"});
    EXPECT_TRUE(contains(piped.out, "  #ff0000 red")) << piped.out;
    EXPECT_FALSE(contains(piped.out, "██")) << piped.out;
}

TEST_F(on_board, bad_input_is_refused_before_the_plugin_is_called)
{
    using namespace std::string_literals;
    const std::string script =
        file("bad.led", "set power red\npanel\n\nset mute purpel   # typo\nwait soon\n");
    // "brightness" is 10 bytes long, so with (1 << 20) - 10 newlines the text is 1048576 bytes,
    // exactly 1 MiB. One newline more crosses the limit.
    const std::string megabyte = "brightness" + std::string((1 << 20) - 10, '\n');
    // The s suffix makes a std::string of the literal's full length; as a plain C string it would
    // end at the NUL, after "tim".
    const std::string with_nul = file("nul.led", "panel\ntrigger status tim\0er green\n"s);
    const std::string with_escape = file("escape.led", "set power \033[2Jred\n");
    // A lone byte 0xfc is Latin-1 and not valid UTF-8. The escape ends before "n", which is no
    // hexadecimal digit.
    const std::string not_utf8 = file("latin1.led", "trigger status gr\xfcn green\n");
    // The word itself is good; the 5000 spaces before it push the line past 4096 bytes.
    const std::string long_line = file("long.led", "panel\n" + std::string(5000, ' ') + "panel\n");
    // Large enough to flood a message, yet below the 128 KiB that Linux allows for a single
    // argument, so the program can still be started.
    const std::string huge = std::string(100000, 'x');
    auto ledhost = [](std::vector<std::string> words) {
        words.insert(words.begin(), LEDHOST);
        return words;
    };
    // Standard input from the shell: $0 is ledhost, $1 the file.
    auto from_stdin = [](const std::string &redirection, const std::string &file_name = "") {
        // The redirection is pasted in as shell text, while the file's name is passed as an
        // argument and needs no escaping. exec lets ledhost take the shell's place, with the
        // standard input the redirection left.
        return std::vector<std::string>{"sh", "-c", "exec \"$0\" --script - " + redirection,
                                        LEDHOST, file_name};
    };
    // Each case gives a command and the parts its error text must hold. /proc/self/mem opens but
    // fails to read at address 0, which tests an error after a good open. /dev/zero has no end and
    // no useful size, so the limit must be applied while reading.
    struct {
        const char *name;
        std::vector<std::string> command;
        std::vector<std::string> messages;
    } cases[] = {
        {"unknown LED",
         ledhost({"set", "powr", "red"}),
         {"ledhost: unknown LED \"powr\"; LEDs are default, status, power, network,"}},
        {"unknown colour",
         ledhost({"set", "power", "purple"}),
         {"ledhost: unknown colour \"purple\"; colours are off, red, green, blue, yellow,"}},
        {"bad number after a good command",
         ledhost({"set", "power", "red", ",", "brightness", "4o"}),
         {"ledhost: bad number \"4o\" for the brightness: give 0 to 255"}},
        {"identifier out of range",
         ledhost({"trigger", "23", "timer", "red"}),
         {"ledhost: bad number \"23\" for an LED identifier: give 0 to 22"}},
        {"bad script lines",
         ledhost({"--script", script}),
         {"ledhost: " + script + " line 4: unknown colour \"purpel\"",
          "ledhost: " + script + " line 5: bad number \"soon\""}},
        {"unknown option",
         ledhost({"--bogus", "panel"}),
         {"ledhost: unknown option \"--bogus\"; try ledhost --help"}},
        {"no command", ledhost({}), {"ledhost: no command given"}},
        // Script sources that cannot be read to their end.
        {"directory",
         ledhost({"--script", dir}),
         {"ledhost: cannot read the script " + dir + ": it is a directory"}},
        {"missing file",
         ledhost({"--script", dir + "/none.led"}),
         {"ledhost: cannot read the script " + dir + "/none.led: No such file or directory"}},
        {"below a file",
         ledhost({"--script", script + "/x"}),
         {"ledhost: cannot read the script " + script + "/x: Not a directory"}},
        {"read error",
         ledhost({"--script", "/proc/self/mem"}),
         {"ledhost: cannot read the script /proc/self/mem: Input/output error"}},
        {"endless",
         ledhost({"--script", "/dev/zero"}),
         {"ledhost: cannot read the script /dev/zero: larger than 1 MiB"}},
        {"one byte over 1 MiB",
         ledhost({"--script", file("big.led", megabyte + "\n")}),
         {"ledhost: cannot read the script " + dir + "/big.led: larger than 1 MiB"}},
        {"standard input a directory",
         from_stdin("< \"$1\"", dir),
         {"ledhost: cannot read the script standard input: it is a directory"}},
        {"standard input closed",
         from_stdin("<&-"),
         {"ledhost: cannot read the script standard input: Bad file descriptor"}},
        {"second script",
         ledhost({"--script", script, "--script", script}),
         {"ledhost: --script given twice; give one script"}},
        {"long line",
         ledhost({"--script", long_line}),
         {"ledhost: " + long_line + " line 2: longer than 4096 bytes"}},
        // Words no command takes, shown escaped.
        {"NUL in a script",
         ledhost({"--script", with_nul}),
         {"ledhost: " + with_nul + " line 2: word \"tim\\x00er\" holds a NUL byte"}},
        {"control character in a script",
         ledhost({"--script", with_escape}),
         {"ledhost: " + with_escape + " line 1: word \"\\x1b[2Jred\" holds a control character"}},
        {"invalid UTF-8 in a script",
         ledhost({"--script", not_utf8}),
         {"ledhost: " + not_utf8 + " line 1: word \"gr\\xfcn\" is not valid UTF-8"}},
        {"control character in a word",
         ledhost({"set", "power\t", "red"}),
         {"ledhost: word \"power\\t\" holds a control character"}},
        {"empty trigger name",
         ledhost({"trigger", "status", "", "green"}),
         {"ledhost: empty trigger name"}},
        {"trigger name with a space",
         ledhost({"trigger", "status", "tim er", "green"}),
         {"ledhost: trigger name \"tim er\" holds white space"}},
        {"huge word",
         ledhost({"set", "power", huge}),
         {"ledhost: unknown colour \"" + huge.substr(0, 64) + "...\"; colours are"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run(c.command);
        // Status 2 stands for input refused before a call is made; a call that fails gives 1.
        EXPECT_EQ(result.status, 2);
        // The error text is cut in the failure report so that a broken limit does not fill the
        // test log.
        for (const std::string &message : c.messages)
            EXPECT_TRUE(contains(result.err, message)) << result.err.substr(0, 1000);
        // Bounds the whole error text, above all for the word of 100000 bytes, of which the
        // message shows 64 and "...".
        EXPECT_LT(result.err.size(), 4096u);
        EXPECT_EQ(result.out, "");
        // Even where good commands come before the bad one, as in "set power red , brightness 4o",
        // the board must take no write.
        EXPECT_EQ(writes(), std::vector<std::string>{});
        // plugin_init would have logged the missing tally trigger files.
        EXPECT_FALSE(contains(result.err, "Could not open")) << result.err.substr(0, 1000);
    }
    // Root reads any file: the case needs a user whom the mode stops.
    if (geteuid() != 0) {
        const std::string locked = file("locked.led", "panel\n");
        // Mode 0 stops reading the file but not its removal, which depends on the directory, so
        // TearDown can still delete it.
        g_chmod(locked.c_str(), 0);
        const outcome result = run(ledhost({"--script", locked}));
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(
            contains(result.err, "cannot read the script " + locked + ": Permission denied"))
            << result.err;
    }
    // Exactly 1 MiB is read.
    const outcome largest = run(ledhost({"--script", file("largest.led", megabyte)}));
    // The counterpart of the case one byte over: the same text without the extra newline is
    // accepted, and its empty lines add no output.
    EXPECT_EQ(largest.status, 0) << largest.err.substr(0, 1000);
    EXPECT_EQ(largest.out, "plugin_get_global_brightness() = 255\n");
}

TEST_F(on_board, the_example_plays_on_the_demonstration_board)
{
    // Starts ledsim directly because run() is tied to the test board. The fixture still serves to
    // skip the test where no board can be simulated.
    const outcome result = run_program(
        {LEDSIM, "run", DEMO_BOARD, "--", LEDHOST, "--script", EXAMPLE}, {"NO_COLOR=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "global brightness")) << result.out;
}

TEST_F(on_board, the_example_host_in_c_lights_the_power_led)
{
    // env sets LD_LIBRARY_PATH for the example host alone; passed through run()'s environment it
    // would reach ledsim as well. The path is needed so that the dynamic linker finds the plug-in.
    const outcome result = run({"env", std::string("LD_LIBRARY_PATH=") + PLUGIN_DIR, EXAMPLE_HOST});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "plugin_set_action(2, 3) = 1\n");
    // The same two writes as "set power red" gives through ledhost: the wanted channel is lit and
    // the other one put out.
    EXPECT_EQ(writes(), (std::vector<std::string>{"power:red/brightness \"255\" = 3",
                                                  "power:green/brightness \"0\" = 1"}));
}

using loading = scratch_test;

TEST_F(loading, the_plugin_is_found_beside_the_build_or_by_soname_and_checked)
{
    // The copy shows where ledhost looks when the build tree is not beside it: with
    // LD_LIBRARY_PATH set it must find the plug-in by soname.
    const std::string elsewhere = dir + "/ledhost";
    // A copy with no build tree beside it, as an installed one.
    GFile *built = g_file_new_for_path(LEDHOST), *copy = g_file_new_for_path(elsewhere.c_str());
    // g_file_copy takes over the file's mode, so the copy can be executed. A failure is fatal, as
    // the installed case could not run without it.
    ASSERT_TRUE(g_file_copy(built, copy, G_FILE_COPY_NONE, nullptr, nullptr, nullptr, nullptr));
    g_object_unref(built);
    g_object_unref(copy);
    // No board is needed here: the plug-in answers "brightness" from its own state. The last case
    // uses a library whose constructor calls exit(0) while loading; ledhost has to turn that into
    // status 1. The "./" in the libc case matters because dlopen searches the library path for a
    // name without a slash.
    struct {
        const char *name;
        std::vector<std::string> argv, env;
        int status;
        std::string out, err;
    } cases[] = {
        {"built beside",
         {LEDHOST, "brightness"},
         {},
         0,
         "plugin_get_global_brightness() = 255\n",
         ""},
        {"installed, by soname",
         {elsewhere, "brightness"},
         {std::string("LD_LIBRARY_PATH=") + PLUGIN_DIR},
         0,
         "plugin_get_global_brightness() = 255\n",
         ""},
        {"lacks entry points",
         {LEDHOST, "--plugin", STUB_PLUGIN, "brightness"},
         {},
         1,
         "",
         std::string("ledhost: ") + STUB_PLUGIN +
             " is not the LED plug-in: it lacks plugin_exit, plugin_set_trigger\n"},
        {"not there",
         {LEDHOST, "--plugin", dir + "/none.so", "brightness"},
         {},
         1,
         "",
         "ledhost: cannot load the plug-in: " + dir + "/none.so: cannot open shared object file"},
        // A name without a slash is a file here, never one of the library path.
        {"a name is no library of the search path",
         {"sh", "-c", "cd \"$0\" && exec \"$1\" --plugin libc.so.6 brightness", dir, LEDHOST},
         {},
         1,
         "",
         "ledhost: cannot load the plug-in: ./libc.so.6: cannot open shared object file"},
        {"a name is a file in the current directory",
         {"sh", "-c", "cd \"$0\" && cp \"$1\" text.so && exec \"$2\" --plugin text.so brightness",
          dir, LOGGING_PLUGIN, LEDHOST},
         {},
         0,
         "plugin_get_global_brightness() = 255\n",
         ""},
        {"ends ledhost with exit(0) as it is loaded",
         {LEDHOST, "--plugin", EXITING_PLUGIN, "brightness"},
         {},
         1,
         "",
         "ledhost: the plug-in ended ledhost before its work was done\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_program(c.argv, c.env);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        // An empty expected text is contained in whatever ledhost wrote, so the successful cases
        // do not check standard error. Exact equality would break on the loader's own wording
        // after "cannot open shared object file".
        EXPECT_TRUE(contains(result.err, c.err)) << result.err;
    }
}

// The logging plug-in informs in plugin_init (with an escape character and
// a byte that is not UTF-8), warns in plugin_set_action and reports an
// error in plugin_set_trigger; it touches no file.
TEST(plugin_messages, are_shown_escaped_after_their_call_and_an_error_fails_the_run)
{
    // The backslashes are doubled, so the expected text holds the visible characters \x1b and
    // \xff: raw control bytes must not reach the terminal.
    const std::string started = "ledhost: started \\x1b[31mred \\xff\n";
    const std::string warned = "ledhost: LED 2 colour 3 is a guess\n";
    // Standard error is compared whole, so a message too many fails a case as surely as a missing
    // one. The warning leaves the status at 0 and is shown despite -q; a logged error gives 1.
    // After "--" the word "-q" is taken as the trigger's name, while the first "-q" still hides
    // the starting message.
    struct {
        const char *name;
        std::vector<std::string> words;
        int status;
        std::string out, err;
    } cases[] = {
        {"a warning",
         {"set", "power", "red"},
         0,
         "plugin_set_action(2, 3) = 1\n",
         started + warned},
        {"quiet hides the informational message only",
         {"-q", "set", "power", "red"},
         0,
         "plugin_set_action(2, 3) = 1\n",
         warned},
        {"an option after the commands",
         {"set", "power", "red", "--quiet"},
         0,
         "plugin_set_action(2, 3) = 1\n",
         warned},
        {"an error",
         {"trigger", "power", "timer", "red"},
         1,
         "plugin_set_trigger(2, \"timer\", 3)\n",
         started + "ledhost: LED 2 cannot take timer for 3\n"
                   "ledhost: plugin_set_trigger(2, \"timer\", 3) failed: it logged an error\n"},
        {"after --, a word with a dash is a command's",
         {"-q", "--", "trigger", "power", "-q", "red"},
         1,
         "plugin_set_trigger(2, \"-q\", 3)\n",
         "ledhost: LED 2 cannot take -q for 3\n"
         "ledhost: plugin_set_trigger(2, \"-q\", 3) failed: it logged an error\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The options that choose the plug-in come first, then the case's own words, which may
        // begin with further options.
        std::vector<std::string> argv = {LEDHOST, "--plugin", LOGGING_PLUGIN};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const outcome result = run_program(argv);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(plugin_messages, every_json_record_is_valid_has_a_type_and_carries_its_messages)
{
    const outcome result = run_program({LEDHOST, "--plugin", LOGGING_PLUGIN, "--json", "set",
                                        "power", "red,", "trigger", "power", "timer", "red"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const auto lines = lines_of(result.out);
    // One message from plugin_init and one record for each of the two calls.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // Gathered over the lines and compared after the loop, so a failure shows the whole sequence.
    std::vector<std::string> types, texts, priorities, failed;
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        // The plug-in logs a raw byte 0xff, which would make the line invalid if ledhost passed it
        // on. The length is given so that the check covers the whole line.
        ASSERT_TRUE(g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr));
        JsonParser *parser = json_parser_new();
        GError *error = nullptr;
        // The failure message is evaluated when the assertion fails and not otherwise, so error is
        // not read while it is null.
        ASSERT_TRUE(json_parser_load_from_data(parser, line.c_str(), -1, &error)) << error->message;
        JsonObject *record = json_node_get_object(json_parser_get_root(parser));
        // The default turns a missing type into "none", which then shows up in the comparison; a
        // null pointer could not be put into a std::string.
        types.push_back(json_object_get_string_member_with_default(record, "type", "none"));
        // Tells the two shapes apart: a call has an array of messages and a "failed" flag, a
        // message of plugin_init has its text and priority at the top level.
        if (json_object_has_member(record, "messages")) {
            JsonArray *messages = json_object_get_array_member(record, "messages");
            for (guint i = 0; i < json_array_get_length(messages); ++i) {
                JsonObject *m = json_array_get_object_element(messages, i);
                texts.push_back(json_object_get_string_member(m, "text"));
                priorities.push_back(json_object_get_string_member(m, "priority"));
            }
            failed.push_back(json_object_get_boolean_member(record, "failed") ? "failed" : "done");
        } else {
            texts.push_back(json_object_get_string_member(record, "text"));
            priorities.push_back(json_object_get_string_member(record, "priority"));
        }
        // The parser owns the record and its strings, so it is released after they have been
        // copied into the vectors.
        g_object_unref(parser);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"message", "call", "call"}));
    // The parser has turned the JSON escape back into a real escape character. The byte 0xff has
    // no such form in JSON, so it remains as the four characters \xff.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"started \x1b[31mred \\xff", "LED 2 colour 3 is a guess",
                                        "LED 2 cannot take timer for 3"}));
    EXPECT_EQ(priorities, (std::vector<std::string>{"info", "warning", "err"}));
    // Two entries for three records, since the plugin_init message has no "failed" key.
    EXPECT_EQ(failed, (std::vector<std::string>{"done", "failed"}));
}

TEST(command_line, versions_and_bad_options_name_the_program)
{
    const std::string version = LED_VERSION;
    // These runs end before a plug-in or a board is needed. "--json=yes" is refused as a whole
    // word because the option takes no value, "-x" is refused even after a command, and the escape
    // character in "--\033[2J" is shown as \x1b.
    struct {
        std::vector<std::string> argv;
        int status;
        std::string out, err;
    } cases[] = {
        {{LEDHOST, "--version"}, 0, "ledhost " + version + "\n", ""},
        {{LEDHOST, "-V"}, 0, "ledhost " + version + "\n", ""},
        {{LEDSIM, "--version"}, 0, "ledsim " + version + "\n", ""},
        {{LEDSIM, "-V"}, 0, "ledsim " + version + "\n", ""},
        {{LEDHOST, "--bogus", "panel"},
         2,
         "",
         "ledhost: unknown option \"--bogus\"; try ledhost --help\n"},
        {{LEDHOST, "panel", "-x"}, 2, "", "ledhost: unknown option \"-x\"; try ledhost --help\n"},
        {{LEDHOST, "--json=yes", "panel"},
         2,
         "",
         "ledhost: unknown option \"--json=yes\"; try ledhost --help\n"},
        {{LEDHOST, "--\033[2J", "panel"},
         2,
         "",
         "ledhost: unknown option \"--\\x1b[2J\"; try ledhost --help\n"},
        {{LEDHOST, "--script"},
         2,
         "",
         "ledhost: missing argument for \"--script\"; try ledhost --help\n"},
        {{LEDHOST, "--plugin", "", "panel"}, 2, "", "ledhost: empty plug-in path for --plugin\n"},
    };
    for (const auto &c : cases) {
        // Safe to index: each case has at least one word after the program.
        SCOPED_TRACE(c.argv[1]);
        const outcome result = run_program(c.argv);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Every verb answers -h and --help with its own usage on standard output; a
// bad word is named with where to read how to call, on standard error.
TEST(command_line, every_verb_has_help_and_bad_words_point_to_it)
{
    for (const char *verb : {"run", "plot", "check", "unplug", "plug", "activity", "advance",
                             "diff", "capture", "sample"}) {
        for (const char *help : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(verb) + " " + help);
            const outcome result = run_program({LEDSIM, verb, help});
            EXPECT_EQ(result.status, 0);
            // rfind with position 0 can match at the start alone, so this tests for a prefix. The
            // space after the verb keeps "plug" from matching a longer word.
            EXPECT_EQ(result.out.rfind(std::string("Usage:\n  ledsim ") + verb + " ", 0), 0u)
                << result.out;
            EXPECT_NE(result.out.find("-h, --help"), std::string::npos);
            EXPECT_EQ(result.err, "");
        }
    }
    const outcome tool_help = run_program({LEDHOST, "--help"});
    EXPECT_EQ(tool_help.status, 0);
    EXPECT_EQ(tool_help.out.rfind("Usage: ledhost ", 0), 0u);
    // The hint names the verb's own help once the verb is known, and the general help before that.
    // For "diff a.rec --only" the missing option argument is reported ahead of the wrong number of
    // arguments.
    struct {
        std::vector<std::string> argv;
        std::string err;
    } refused[] = {
        {{LEDSIM, "run", "--bogus", TEST_BOARD, "--", "true"},
         "ledsim: unknown option \"--bogus\"; try ledsim run --help\n"},
        {{LEDSIM, "run", "--trace"},
         "ledsim: missing argument for \"--trace\"; try ledsim run --help\n"},
        {{LEDSIM, "run", TEST_BOARD}, "ledsim: no command given; try ledsim run --help\n"},
        {{LEDSIM, "diff", "a.rec", "--only"},
         "ledsim: missing argument for \"--only\"; try ledsim diff --help\n"},
        {{LEDSIM, "diff", "a.rec"},
         "ledsim: diff takes 2 arguments, not 1; try ledsim diff --help\n"},
        {{LEDSIM, "plot", "-x"}, "ledsim: unknown option \"-x\"; try ledsim plot --help\n"},
        {{LEDSIM, "check"}, "ledsim: check takes 1 argument, not 0; try ledsim check --help\n"},
        {{LEDSIM, "activity", "a", "1", "2"},
         "ledsim: activity takes 1 or 2 arguments, not 3; try ledsim activity --help\n"},
        {{LEDSIM, "plug", "--\033[2J"},
         "ledsim: unknown option \"--\\x1b[2J\"; try ledsim plug --help\n"},
        {{LEDSIM, "blink"}, "ledsim: unknown verb \"blink\"; try ledsim --help\n"},
        {{LEDSIM, "--bogus"}, "ledsim: unknown option \"--bogus\"; try ledsim --help\n"},
        {{LEDSIM}, "ledsim: no verb given; try ledsim --help\n"},
    };
    for (const auto &c : refused) {
        // The expected text names the case, because one of them has no word after the program and
        // argv[1] would not exist.
        SCOPED_TRACE(c.err);
        const outcome result = run_program(c.argv);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

} // namespace

// The panel and a recording of the same board mix one colour: a channel of
// maximum 100 at the plug-in's 50 (global brightness 128) is 127.5 of 255,
// which a person reads as 128.
TEST_F(on_board, the_panel_and_a_recording_agree_on_a_colour_of_maximum_100)
{
    // All three channels are given a maximum of 100, so that the conversion to the 0 to 255 of a
    // colour really has to scale.
    const std::string board = file("max100.ini", "[power:red]\nmax_brightness=100\n"
                                                 "[power:green]\nmax_brightness=100\n"
                                                 "[power:blue]\nmax_brightness=100\n");
    // Worked for 3: 3 * 100 / 255 = 1.2 is written as 1, and 1 * 255 / 100 = 2.55 rounds to 3,
    // hence #030000. For 255 the channel stands at 100 of 100, which is ff.
    const struct {
        const char *global;
        const char *colour;
    } cases[] = {{"128", "#800000"}, {"255", "#ff0000"}, {"3", "#030000"}};
    for (const auto &c : cases) {
        const std::string recording = dir + "/power.recording";
        // Uses run_program because run() has a fixed board and no --record. The brightness is set
        // before the LED is lit, so power takes its dimmed value straight away.
        const outcome result = run_program({LEDSIM, "run", "--virtual-clock", "--record", recording,
                                            board, "--", LEDHOST, "--json", "brightness", c.global,
                                            ",", "set", "power", "red", ",", "panel"});
        ASSERT_EQ(result.status, 0) << c.global << ": " << result.err;
        EXPECT_TRUE(contains(result.out, std::string(R"("colour":")") + c.colour + "\""))
            << c.global << ": the panel shows " << result.out;
        const std::vector<std::string> lines = lines_of(read_file(recording));
        std::string recorded;
        for (const std::string &line : lines) {
            // A later match replaces an earlier one, so the last recorded colour counts. " colour
            // " is 8 characters long, and the 7 after it are the "#" and six digits.
            if (line.find(" power colour ") != std::string::npos)
                recorded = line.substr(line.find(" colour ") + 8, 7);
        }
        // If the recording has no colour line for power, recorded is still empty and the
        // comparison fails.
        EXPECT_EQ(recorded, c.colour) << c.global << ": the recording shows " << recorded;
    }
}
