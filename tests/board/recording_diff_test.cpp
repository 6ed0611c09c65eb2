// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "ledsim diff" compares recordings as a person watching the LEDs would:
// times within the tolerance, blinking by period and time on whatever its
// phase, and bad input refused with its file and line.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string HEADER = "ledsim-recording 1\n"
                           "board demo.ini\n"
                           "led power red/255 green/255 blue/255\n"
                           "led status red/255 green/255 blue/255\n";

// A span of "status" under timer: the kernel's edges from `start`, the
// first rise `phase` ms into the span.
std::string blinking(long long start, long long period, long long on, long long phase, int count)
{
    std::string text = std::to_string(start) + " status trigger timer\n";
    for (int i = 0; i < count; ++i) {
        const long long rise = start + phase + i * period;
        text += std::to_string(rise) + " status colour #0000ff kernel\n";
        text += std::to_string(rise + on) + " status colour #000000 kernel\n";
    }
    return text;
}

const std::string POWER_RED = "100 power colour #ff0000\n";
const std::string BLINK = blinking(200, 1000, 500, 0, 5);
const std::string GOLDEN = HEADER + POWER_RED + BLINK + "end 6000\n";

struct outcome {
    int status;
    std::string output;
};

class recording_diff : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = g_dir_make_tmp("recording-diff-XXXXXX", nullptr);
        ASSERT_NE(dir_, nullptr);
    }
    void TearDown() override
    {
        for (const std::string &f : files_)
            g_unlink(f.c_str());
        g_rmdir(dir_);
        g_free(dir_);
    }

    std::string file(const std::string &name, const std::string &text)
    {
        const std::string path = std::string(dir_) + "/" + name;
        EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                        nullptr));
        files_.push_back(path);
        return path;
    }

    outcome diff(const std::string &expected, const std::string &actual,
                 std::vector<std::string> options = {})
    {
        std::vector<std::string> words{LEDSIM_PATH, "diff", file("expected.rec", expected),
                                       file("actual.rec", actual)};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        char *out = nullptr, *err = nullptr;
        int wait_status = 0;
        EXPECT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                 &out, &err, &wait_status, nullptr));
        outcome result{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                       std::string(out ? out : "") + (err ? err : "")};
        g_free(out);
        g_free(err);
        return result;
    }

private:
    char *dir_ = nullptr;
    std::vector<std::string> files_;
};

TEST_F(recording_diff, compares_as_a_person_would)
{
    struct diff_case {
        const char *what;
        std::string actual;
        std::vector<std::string> options;
        int status;
        const char *report; // a line the report must hold
    };
    const std::vector<diff_case> cases = {
        {"identical", GOLDEN, {}, 0, ""},
        {"a change 40 ms late, inside the tolerance",
         HEADER + "140 power colour #ff0000\n" + BLINK + "end 6000\n",
         {},
         0,
         ""},
        {"a change 80 ms late, outside the tolerance",
         HEADER + "180 power colour #ff0000\n" + BLINK + "end 6000\n",
         {},
         1,
         "power: expected #ff0000 (red) from 0.100 s ("},
        {"the same change within a wider tolerance",
         HEADER + "180 power colour #ff0000\n" + BLINK + "end 6000\n",
         {"--tolerance", "100"},
         0,
         ""},
        {"another colour",
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {},
         1,
         "shown    #00ff00 (green) from 0.100 s ("},
        {"an LED that never lit",
         HEADER + BLINK + "end 6000\n",
         {},
         1,
         "shown    nothing more: #000000 (off) to the end"},
        {"a blink of another period",
         HEADER + POWER_RED + blinking(200, 400, 200, 0, 12) + "end 6000\n",
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 400 ms, 200 ms on from 0.200 s"},
        {"a blink of the same period in another phase",
         HEADER + POWER_RED + blinking(200, 1000, 500, 350, 5) + "end 6000\n",
         {},
         0,
         ""},
        {"a difference on an LED left out",
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {"--only", "status"},
         0,
         ""},
    };
    for (const diff_case &c : cases) {
        SCOPED_TRACE(c.what);
        const outcome result = diff(GOLDEN, c.actual, c.options);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_NE(result.output.find(c.report), std::string::npos) << result.output;
    }
}

TEST_F(recording_diff, refuses_what_is_no_recording_it_can_compare)
{
    struct bad_case {
        const char *what;
        std::string text;
        const char *message; // after "ledsim: DIR/actual.rec:"
    };
    const std::vector<bad_case> cases = {
        {"no end line", HEADER + POWER_RED, "6: truncated: no end line"},
        {"a last line cut off", HEADER + "100 power colo",
         "5: truncated: the last line has no end"},
        {"another format version", "ledsim-recording 2\nboard demo.ini\nend 0\n",
         "1: a recording of format version 2; this ledsim reads version 1"},
        {"no recording at all", "[board]\ntriggers=timer\n", "1: not a ledsim recording"},
        {"an LED of no led line", HEADER + "100 mute colour #ff0000\nend 200\n",
         "5: LED mute has no led line"},
        {"time that goes back",
         HEADER + "100 power colour #ff0000\n50 power colour #000000\nend 200\n",
         "6: the time goes back"},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        const outcome result = diff(GOLDEN, c.text);
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_NE(result.output.find("/actual.rec:" + std::string(c.message)), std::string::npos)
            << result.output;
    }
    const outcome other_board =
        diff(GOLDEN, "ledsim-recording 1\nboard faulty.ini\nled power red/1\nend 10\n");
    EXPECT_EQ(other_board.status, 2);
    EXPECT_NE(
        other_board.output.find("are recordings of different boards (demo.ini and faulty.ini)"),
        std::string::npos)
        << other_board.output;
}

} // namespace
