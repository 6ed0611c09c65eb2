// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "host_run.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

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
    std::string dir;

    void SetUp() override
    {
        gchar *made = g_dir_make_tmp("ledhost-test-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        dir = made;
        g_free(made);
    }
    void TearDown() override
    {
        if (GDir *listing = g_dir_open(dir.c_str(), 0, nullptr)) {
            while (const gchar *name = g_dir_read_name(listing))
                g_remove((dir + "/" + name).c_str());
            g_dir_close(listing);
        }
        g_rmdir(dir.c_str());
    }
    std::string file(const std::string &name, const std::string &contents)
    {
        const std::string path = dir + "/" + name;
        g_file_set_contents(path.c_str(), contents.c_str(), -1, nullptr);
        return path;
    }
};

// ledhost on the test board, the board's writes traced.
class on_board : public scratch_test {
protected:
    void SetUp() override
    {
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
        argv.insert(argv.end(), command.begin(), command.end());
        return run_program(argv, env, input);
    }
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
            if (line.find(" shows ") == std::string::npos)
                taken.push_back(line.substr(line.find(' ') + 1));
        }
        return taken;
    }
    std::string trace_path()
    {
        return dir + "/trace";
    }
};

TEST_F(on_board, a_script_drives_the_board_and_dimming_to_0_and_back_returns_the_trigger)
{
    const std::string script = file("sequence.led", "# The status LED blinks green.\n"
                                                    "set power red\n"
                                                    "trigger status timer green   # host trigger\n"
                                                    "network on\n"
                                                    "\n"
                                                    "brightness 0\n"
                                                    "brightness 255\n");
    const outcome result = run(
        {"sh", "-c",
         std::string(LEDHOST) + " --script \"$0\" && cd /sys/class/leds && "
                                "cat power:red/brightness status:green/trigger network:red/trigger",
         script});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "plugin_set_action(2, 3) = 1\n"
                          "plugin_set_trigger(21, \"timer\", 2)\n"
                          "plugin_set_networkled_mode(1) = 1\n"
                          "plugin_set_global_brightness(0)\n"
                          "plugin_set_global_brightness(255)\n"
                          "255\n"
                          "none [timer] network_red network_green network_blue\n"
                          // Dimming to 0 turned the network LED off, and it has no colour.
                          "[none] timer network_red network_green network_blue\n");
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
    ASSERT_GE(all.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(first.size())),
              first);
    EXPECT_EQ(std::count(all.begin(), all.end(), "status:green/trigger \"timer\" = 5"), 2);
    // The plug-in's log reaches the terminal under the host's identity.
    EXPECT_TRUE(
        contains(result.err, "ledhost: Could not open file /sys/class/leds/tally:red/trigger"))
        << result.err;
}

TEST_F(on_board, commands_come_from_standard_input_too)
{
    const outcome result = host({"--script", "-"}, "set mute white\nbrightness # now\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "plugin_set_action(12, 0) = 1\nplugin_get_global_brightness() = 255\n");
    EXPECT_EQ(writes(), std::vector<std::string>{"mute:red/brightness \"1\" = 1"});
}

TEST_F(on_board, a_call_the_plugin_does_not_handle_is_shown_and_fails_the_run)
{
    const outcome result = host({"set", "sata", "red,", "set", "power", "green"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "plugin_set_action(19, 3) = 0\nplugin_set_action(2, 2) = 1\n");
    EXPECT_TRUE(contains(result.err, "ledhost: sataled not present")) << result.err;
}

// Status blinks green, power red, and two LEDs white at half brightness:
// mute (maximum 1) rounds down to off, tally (maximum 100) shows 50. The
// board's time stands still, so status is still dark before the timer's
// first edge: the 128 written meanwhile waits for it, as in the kernel.
const std::vector<std::string> known_state = {
    "set", "power", "red,",  "trigger", "status", "timer",      "green,", "set", "mute",  "white",
    ",",   "set",   "tally", "white",   ",",      "brightness", "128",    ",",   "panel",
};

TEST_F(on_board, the_panel_shows_a_known_state_as_text)
{
    const outcome result = host(known_state);
    ASSERT_EQ(result.status, 0) << result.err;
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
              "tally           50/100    50/100    50/100    #7f7f7f white   -\n"
              "mute            0/1       -         -         #000000 off     none\n"
              "sd              0/?       -         -         #000000 off     none\n"
              "status2         0/255     0/255     0/255     #000000 off     none\n");
}

TEST_F(on_board, the_panel_shows_a_known_state_as_json)
{
    std::vector<std::string> words = {"--json"};
    words.insert(words.end(), known_state.begin(), known_state.end());
    const outcome result = host(words);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], R"({"call":"plugin_set_action","arguments":[2,3],"result":1})");
    EXPECT_EQ(lines[1], R"({"call":"plugin_set_trigger","arguments":[21,"timer",2]})");
    EXPECT_EQ(lines[4], R"({"call":"plugin_set_global_brightness","arguments":[128]})");
    // The expected document, built from its parts.
    auto channel = [](const char *brightness, const char *max, const char *trigger) {
        return std::string(R"({"brightness":)") + brightness + R"(,"max_brightness":)" + max +
               R"(,"trigger":)" + trigger + "}";
    };
    auto led = [](const char *name, const char *colour, const std::string &red,
                  const std::string &green, const std::string &blue) {
        return std::string(R"({"name":")") + name + R"(","colour":")" + colour + R"(","red":)" +
               red + R"(,"green":)" + green + R"(,"blue":)" + blue + "}";
    };
    const std::string off = channel("0", "255", R"("none")");
    const std::string half = channel("50", "100", "null");
    const std::string leds[] = {
        led("status", "#000000", off, channel("0", "255", R"("timer")"), off),
        led("power", "#800000", channel("128", "255", R"("none")"), off, "null"),
        led("network", "#000000", off, off, off),
        led("tally", "#7f7f7f", half, half, half),
        led("mute", "#000000", channel("0", "1", R"("none")"), "null", "null"),
        led("sd", "#000000", channel("0", "null", R"("none")"), "null", "null"),
        led("status2", "#000000", off, off, off),
    };
    std::string expected = R"({"global_brightness":128,"leds":[)";
    for (const std::string &l : leds)
        expected += (&l == leds ? "" : ",") + l;
    EXPECT_EQ(lines[5], expected + "]}");
}

TEST_F(on_board, the_panel_has_colour_swatches_on_a_terminal_unless_no_color_is_set)
{
    const std::vector<std::string> on_terminal = {
        "script", "-qec", std::string(LEDHOST) + " set power red, panel", "/dev/null"};
    const outcome coloured = run(on_terminal);
    ASSERT_EQ(coloured.status, 0) << coloured.err;
    EXPECT_TRUE(contains(coloured.out, "\033[48;2;255;0;0m  \033[0m #ff0000 red")) << coloured.out;
    const outcome plain = run(on_terminal, {"NO_COLOR=1"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(contains(plain.out, "#ff0000 red")) << plain.out;
    EXPECT_FALSE(contains(plain.out, "\033[")) << plain.out;
}

TEST_F(on_board, bad_input_is_refused_before_the_plugin_is_called)
{
    const std::string script =
        file("bad.led", "set power red\npanel\n\nset mute purpel   # typo\nwait soon\n");
    struct {
        std::vector<std::string> words;
        std::vector<std::string> messages;
    } cases[] = {
        {{"set", "powr", "red"},
         {"ledhost: unknown LED \"powr\"; LEDs are default, status, power, network,"}},
        {{"set", "power", "purple"},
         {"ledhost: unknown colour \"purple\"; colours are off, red, green, blue, yellow,"}},
        {{"set", "power", "red", ",", "brightness", "4o"},
         {"ledhost: bad number \"4o\" for the brightness: give 0 to 255"}},
        {{"trigger", "23", "timer", "red"},
         {"ledhost: bad number \"23\" for an LED identifier: give 0 to 22"}},
        {{"--script", script},
         {"ledhost: " + script + " line 4: unknown colour \"purpel\"",
          "ledhost: " + script + " line 5: bad number \"soon\""}},
        {{"--bogus", "panel"}, {"try ledhost --help"}},
        {{}, {"ledhost: no command given"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.messages[0]);
        const outcome result = host(c.words);
        EXPECT_EQ(result.status, 2);
        for (const std::string &message : c.messages)
            EXPECT_TRUE(contains(result.err, message)) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(writes(), std::vector<std::string>{});
        // plugin_init would have logged the missing tally trigger files.
        EXPECT_FALSE(contains(result.err, "Could not open")) << result.err;
    }
}

TEST_F(on_board, the_example_plays_on_the_demonstration_board)
{
    const outcome result = run_program(
        {LEDSIM, "run", DEMO_BOARD, "--", LEDHOST, "--script", EXAMPLE}, {"NO_COLOR=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "global brightness")) << result.out;
}

using loading = scratch_test;

TEST_F(loading, the_plugin_is_found_beside_the_build_or_by_soname_and_checked)
{
    const std::string elsewhere = dir + "/ledhost";
    // A copy with no build tree beside it, as an installed one.
    GFile *built = g_file_new_for_path(LEDHOST), *copy = g_file_new_for_path(elsewhere.c_str());
    ASSERT_TRUE(g_file_copy(built, copy, G_FILE_COPY_NONE, nullptr, nullptr, nullptr, nullptr));
    g_object_unref(built);
    g_object_unref(copy);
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_program(c.argv, c.env);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_TRUE(contains(result.err, c.err)) << result.err;
    }
}

} // namespace
