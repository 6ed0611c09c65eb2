// A malformed board description is refused with its line and the
// problem, before anything is mounted or run.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// How one run of ledsim ended. The status is -1 when the process did not exit by itself, for
// example after a signal, so that it cannot pass for an exit status.
struct outcome {
    int status;
    std::string error;
};

outcome ledsim(const std::vector<std::string> &arguments)
{
    // The array borrows its pointers from LEDSIM_PATH and from `arguments`, and owns none of them.
    // That holds because the spawn below is synchronous and ends before `arguments` goes away. The
    // casts are there because GLib takes a plain char **.
    std::vector<char *> argv{const_cast<char *>(LEDSIM_PATH)};
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    // The spawn function finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    char *error = nullptr;
    int wait_status = 0;
    GError *failure = nullptr;
    // Standard output is thrown away and standard error is collected in a string that has to be
    // freed here. When the spawn fails, `error` stays null and the expectation below marks the
    // case as failed.
    const bool spawned = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                      nullptr, nullptr, nullptr, &error, &wait_status, &failure);
    EXPECT_TRUE(spawned) << (failure ? failure->message : "");
    if (failure)
        g_error_free(failure);
    // Copies the text before it is freed, and turns a null `error` into an empty string.
    outcome result{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, error ? error : ""};
    g_free(error);
    return result;
}

class malformed_board : public testing::Test {
protected:
    void SetUp() override
    {
        directory_ = g_dir_make_tmp("ledsim-test-XXXXXX", nullptr);
        ASSERT_NE(directory_, nullptr);
    }
    void TearDown() override
    {
        // g_rmdir removes nothing but an empty directory, so the description has to go first.
        g_remove(path("board.ini").c_str());
        g_rmdir(directory_);
        g_free(directory_);
    }
    std::string path(const char *name) const
    {
        return std::string(directory_) + "/" + name;
    }

private:
    char *directory_ = nullptr;
};

TEST_F(malformed_board, is_refused_with_line_and_problem_before_running_anything)
{
    struct malformed_case {
        const char *text;
        const char *problem; // after "ledsim: FILE"
    } cases[] = {
        {"[a:red]\nmax_brightness=255\nthis is no key\n",
         ":3: Key file contains line “this is no key” which is not a key-value pair, group, or "
         "comment"},
        {"max_brightness=1\n[a:red]\n", ":1: Key file does not start with a group"},
        {"[a:red\n", ":1: Key file contains line “[a:red” which is not a key-value pair, group, "
                     "or comment"},
        {"# board\n[board]\ntriggers=timer\n\n[a:red]\nmax_brightness=abc\n",
         ":6: [a:red] max_brightness: “abc” is not an unsigned number"},
        {"[a:red]\nmax_brightness=0\n",
         ":2: [a:red] max_brightness: Number “0” is out of bounds [1, 4294967295]"},
        {"[a:red]\nmax_brightness=10\n[b:red]\n  brightness = 11\nmax_brightness=10\n",
         ":4: [b:red] brightness 11 is above max_brightness 10"},
        {"[a:red]\nmaxbrightness=3\n", ":2: [a:red] unknown key “maxbrightness”"},
        {"[a:red]\nhas_trigger=maybe\n",
         ":2: [a:red] has_trigger: Key file contains key “has_trigger” which has a value that "
         "cannot be interpreted."},
        {"[a:red]\nwrite_error=EFOO\n",
         ":2: [a:red] write_error: “EFOO” is not an error name such as EIO"},
        {"[a:red]\n[board]\ntriggers=timer;none\n",
         ":3: [board] “none” is always offered and is not listed"},
        {"[board]\ntriggers=timer;heartbeat;timer\n[a:red]\n",
         ":2: [board] trigger “timer” is listed twice"},
        {"[board]\nleds=a:red\n[a:red]\n", ":2: [board] unknown key “leds”"},
        {"[a/red]\n", ":1: [a/red] “a/red” is not a kernel LED name"},
        {"[board]\ntriggers=timer\n", ": describes no LED"},
    };
    const std::string board = path("board.ini");
    // The command given to "run" would create this file, so its absence shows that the command was
    // not started.
    const std::string marker = path("command-ran");
    for (const malformed_case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(g_file_set_contents(board.c_str(), c.text, -1, nullptr));
        // The same description goes through both "run" and "check". The message has to be
        // identical, but the status differs: 125 from run and 1 from check, whose own verdict it
        // is.
        const outcome run = ledsim({"run", board, "--", "touch", marker});
        EXPECT_EQ(run.status, 125);
        EXPECT_EQ(run.error, "ledsim: " + board + c.problem + "\n");
        EXPECT_FALSE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));

        const outcome check = ledsim({"check", board});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.error, run.error);
    }
}

TEST_F(malformed_board, shipped_boards_are_well_formed)
{
    // The same check that gives 1 for the malformed texts above has to give 0 for the boards named
    // by these two macros.
    EXPECT_EQ(ledsim({"check", DEMO_BOARD}).status, 0);
    EXPECT_EQ(ledsim({"check", SEMANTICS_BOARD}).status, 0);
}

} // namespace
