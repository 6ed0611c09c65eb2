// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim's command line: a malformed board description is refused with its
// line and the problem before anything is mounted or run, and "run" passes
// on the command's exit status.
#include "ledsim_run.h"

#include <csignal>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Why this machine cannot serve a board, or empty when it can.
std::string board_unavailable()
{
    // The board is served through FUSE, so the tests that bring one up need this device for both
    // reading and writing. A missing device and one without permission give the same answer, which
    // the callers pass to GTEST_SKIP.
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is missing or not readable and writable";
    // Trying is surer than reading kernel settings: the probe asks unshare for a user and a mount
    // namespace and runs "true" inside them. Its exit status is 0 when both could be made.
    const char *probe[] = {"unshare", "--user", "--map-current-user", "--mount", "true", nullptr};
    int status = 0;
    // Root is not probed, because && stops at the first operand when geteuid() is 0. For other
    // users a failed spawn, such as unshare missing from PATH, counts the same as a probe that
    // ends with a non-zero status. The order of the two calls matters, since status is filled by
    // the first and read by the second.
    if (geteuid() != 0 &&
        (!g_spawn_sync(nullptr, const_cast<char **>(probe), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
         !g_spawn_check_wait_status(status, nullptr)))
        return "this user may not create user and mount namespaces";
    return "";
}

// The verbs that print: output that cannot be written fails them.
TEST(standard_output, that_cannot_be_written_fails_the_verb_with_a_message)
{
    // Each entry is a verb that succeeds when its output can be written, so the full device is the
    // one cause of failure left. For "check" this means the board must be a well-formed one.
    const std::vector<std::string> verbs[] = {{"check", DEMO_BOARD}, {"--help"}, {"--version"}};
    for (const std::vector<std::string> &verb : verbs) {
        SCOPED_TRACE(verb[0]);
        // With sh -c, the word after the script becomes $0 and the later ones $@, so the shell
        // runs LEDSIM_PATH with the verb's words and needs no quoting of them. Writes to /dev/full
        // fail with ENOSPC. The exec replaces the shell, so the status seen below is ledsim's own.
        std::vector<const char *> argv = {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full",
                                          LEDSIM_PATH};
        // The pointers borrow from the strings in verb, which stay unchanged until the spawn below
        // has returned.
        for (const std::string &word : verb)
            argv.push_back(word.c_str());
        // g_spawn_sync finds the end of the argument vector by this null pointer.
        argv.push_back(nullptr);
        char *error = nullptr;
        int wait_status = 0;
        // Standard error alone is collected, as standard output has been sent to /dev/full by the
        // shell. The call waits for the child, so both error and wait_status are complete when it
        // returns.
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char **>(argv.data()), nullptr,
                                 G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error,
                                 &wait_status, nullptr));
        // g_spawn_sync gives the raw wait status and not the exit code: on Linux an exit with 1
        // arrives as 256. WIFEXITED comes first because WEXITSTATUS has a meaning only for a child
        // that exited by itself.
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1) << wait_status;
        EXPECT_STREQ(error, "ledsim: cannot write standard output: No space left on device\n");
        // The text was allocated by g_spawn_sync and belongs to the caller, once for each verb.
        g_free(error);
    }
}

TEST(run_on_board, passes_on_the_command_status)
{
    // A machine without FUSE or user namespaces skips the test instead of failing it. GTEST_SKIP
    // returns from the test body, so nothing below it runs.
    const std::string unavailable = board_unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    // Statuses follow the shell's convention: "exit 7" comes back as 7, a command killed by
    // SIGTERM (15) as 128 + 15 = 143, and one that cannot be found as 127. Where the command is
    // ledsim itself, the inner ledsim picks the status, 1 or 2, and the outer one hands it on.
    struct status_case {
        std::vector<std::string> command;
        int status;
    } cases[] = {
        {{"true"}, 0},
        {{"sh", "-c", "exit 7"}, 7},
        {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {{"/nonexistent/command"}, 127},
        {{"sh", "-c", "test -n \"$LEDSIM_CONTROL\" && test -d /sys/class/leds/power:red"}, 0},
        {{"sh", "-c", "test -d /sys/class/net"}, 1}, // the rest of /sys/class is hidden
        {{LEDSIM_PATH, "advance", "5"}, 1},          // the board runs on the machine's clock
        // A request the board cannot carry out fails; one that is malformed
        // is a usage error, as outside a run.
        {{LEDSIM_PATH, "plug", "nosuch"}, 1},
        {{LEDSIM_PATH, "advance", "abc"}, 2},
        {{LEDSIM_PATH, "activity", "network_green", "5x"}, 2},
    };
    for (const status_case &c : cases) {
        // The last word is what tells the cases apart, since several of them share "sh -c" or
        // LEDSIM_PATH at the front.
        SCOPED_TRACE(c.command.back());
        // The "--" ends ledsim's own options, so that words such as "-c" reach the command
        // untouched.
        std::vector<std::string> arguments{"run", DEMO_BOARD, "--"};
        arguments.insert(arguments.end(), c.command.begin(), c.command.end());
        EXPECT_EQ(ledsim(arguments).status, c.status);
    }
}

// A command's name is text from outside: escaped where it is shown.
TEST(run_on_board, names_a_command_it_cannot_run_escaped)
{
    const std::string unavailable = board_unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    // The name holds an escape byte (0x1b) and a bell (0x07), which together would set a
    // terminal's title. Those two must come out as \x1b and \x07, while the printable "]0;T"
    // between them stays as it is. The status is 127, as for another command that does not exist.
    const program_run run = ledsim({"run", DEMO_BOARD, "--", "/nonexistent/\x1b]0;T\a"});
    EXPECT_EQ(run.status, 127);
    EXPECT_EQ(run.error,
              "ledsim: cannot run /nonexistent/\\x1b]0;T\\x07: No such file or directory\n");
}

TEST(run_on_board, fails_when_the_trace_cannot_be_written)
{
    const std::string unavailable = board_unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    // A file that cannot grow past 1 KiB, as on a full disk: the trace is
    // only ever a regular file.
    char *directory = g_dir_make_tmp("ledsim-test-XXXXXX", nullptr);
    // Checked before use, because building a std::string from a null pointer is undefined.
    ASSERT_NE(directory, nullptr);
    const std::string trace = std::string(directory) + "/out.trace";
    // A process that grows a file past its ulimit gets SIGXFSZ, which kills it by default. The
    // trap with an empty action ignores the signal, and an ignored signal stays ignored across
    // exec, so ledsim sees the write fail with EFBIG instead of dying. The word "sh" after the
    // script fills $0, which leaves "$@" starting at LEDSIM_PATH. The forty brightness writes are
    // there to make the trace outgrow the limit.
    const program_run run = run_program(
        {"sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$@\"", "sh", LEDSIM_PATH, "run", "--trace",
         trace, DEMO_BOARD, "--", "sh", "-c",
         "for i in $(seq 40); do echo $i > /sys/class/leds/power:red/brightness; done"});
    // 125 marks a failure of ledsim's own, kept apart from the statuses passed on from the command
    // and from 2, which marks a usage error.
    EXPECT_EQ(run.status, 125);
    EXPECT_EQ(run.error, "ledsim: cannot write the trace " + trace + ": File too large\n");
    // The file goes first, as g_rmdir removes only an empty directory.
    g_remove(trace.c_str());
    g_rmdir(directory);
    g_free(directory);
}

// Gives each test a temporary directory of its own for board.ini and, where a layout needs one,
// face.svg. Tests rewrite these two files for each case, and the fixture removes them at the end.
// Well-formed boards are tested with it too.
class malformed_board : public testing::Test {
protected:
    // The assertion is fatal, and googletest does not run a test's body after a fatal failure in
    // SetUp.
    void SetUp() override
    {
        directory_ = g_dir_make_tmp("ledsim-test-XXXXXX", nullptr);
        ASSERT_NE(directory_, nullptr);
    }
    void TearDown() override
    {
        // Removing a file that was not made fails quietly, so tests without a picture need no
        // special path. A test that creates a file under another name must remove it itself, or
        // g_rmdir finds the directory not empty and leaves it behind.
        g_remove(path("board.ini").c_str());
        g_remove(path("face.svg").c_str());
        g_rmdir(directory_);
        g_free(directory_);
    }
    // The name is appended as it stands, with no tidying. Tests use this: path("") is the
    // directory with a trailing slash, path("./out") is a second spelling of path("out"), and
    // path("../") leads to the parent.
    std::string path(const char *name) const
    {
        return std::string(directory_) + "/" + name;
    }

private:
    // Allocated by g_dir_make_tmp in SetUp and released with g_free in TearDown.
    char *directory_ = nullptr;
};

TEST_F(malformed_board, is_refused_with_line_and_problem_before_running_anything)
{
    struct malformed_case {
        // The whole text of board.ini. A hex escape in a C++ literal takes in every hex digit that
        // follows, so a literal must be split where the next character is one: "\x1b" and "b\n"
        // stand apart in the trigger name case, while "\x1b]" needs no split.
        const char *text;
        // Starts with its own colon, because a fault of the whole file has no line number: a board
        // without LEDs gives ": describes no LED" right after the file name.
        const char *problem; // after "ledsim: FILE"
    } cases[] = {
        {"[a:red]\nmax_brightness=255\nthis is no key\n",
         ":3: Key file contains line “this is no key” which is not a key-value pair, group, or "
         "comment"},
        {"max_brightness=1\n[a:red]\n", ":1: Key file does not start with a group"},
        {"[a:red\n", ":1: Key file contains line “[a:red” which is not a key-value pair, group, "
                     "or comment"},
        // The file's bytes are escaped: this header would retitle the terminal.
        {"[ab\x1b]0;PWNED\a]\nmax_brightness=1\n",
         ":1: Key file contains line “[ab\\x1b]0;PWNED\\x07]” which is not a key-value pair, "
         "group, or comment"},
        // Nor may a trigger's name hold a control character, which the
        // trace and the recording would carry.
        {"[board]\ntriggers=a\x1b"
         "b\n[a:red]\nmax_brightness=1\n",
         ":2: [board] “a\\x1bb” is not a trigger name"},
        {"# board\n[board]\ntriggers=timer\n\n[a:red]\nmax_brightness=abc\n",
         ":6: [a:red] max_brightness: “abc” is not an unsigned number"},
        {"[a:red]\nmax_brightness=0\n",
         ":2: [a:red] max_brightness: Number “0” is out of bounds [1, 4294967295]"},
        {"[a:red]\nmax_brightness=10\n[b:red]\n  brightness = 11\nmax_brightness=10\n",
         ":4: [b:red] brightness 11 is above max_brightness 10"},
        {"[a:red]\nmaxbrightness=3\n", ":2: [a:red] unknown key “maxbrightness”"},
        // Whatever the locale: a translation is no key of a board.
        {"[a:red]\nmax_brightness=3\nmax_brightness[de]=4\n",
         ":3: [a:red] unknown key “max_brightness[de]”"},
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
        // Legal in the kernel, but no trace, recording or request could name it.
        {"[a:red]\n[my led:red]\n", ":2: [my led:red] “my led:red” holds a space, which "
                                    "ledsim's traces, recordings and requests cannot carry"},
        {"[a:red]\n[ b:red]\n", ":2: [ b:red] “ b:red” holds a space, which "
                                "ledsim's traces, recordings and requests cannot carry"},
        {"[a:red]\n[\xff\xfe:red]\n",
         ":2: [\\xff\\xfe:red] “\\xff\\xfe:red” is not UTF-8, which ledsim's traces and "
         "recordings are"},
        {"[a:red]\nmax_brightness=1\n[b:red]\n[a:red]\nmax_brightness=2\n",
         ":4: [a:red] is described twice, at lines 1 and 4"},
        {"[board]\n[a:red]\n [board] \ntriggers=timer\n",
         ":3: [board] is described twice, at lines 1 and 3"},
        {"[b\x8br:red]\n[a:red]\n[b\x8br:red]\n",
         ":3: [b\\x8br:red] is described twice, at lines 1 and 3"},
        {"[a123456789b123456789c123456789d123456789e123456789f123456789:red]\n",
         ":1: [a123456789b123456789c123456789d123456789e123456789f123456789:red] "
         "“a123456789b123456789c123456789d123456789e123456789f123456789:red” is longer than the "
         "63 bytes of a kernel LED name"},
        {"[board]\ntriggers=timer\n", ": describes no LED"},
        {"[a:red]\ntrigger=heartbeat\n[board]\ntriggers=timer\n",
         ":2: [a:red] trigger “heartbeat” is not among the board's triggers"},
        {"[board]\ntriggers=timer\n[a:red]\nhas_trigger=false\ntrigger=timer\n",
         ":5: [a:red] a starting trigger needs has_trigger=true"},
        {"[board]\ntriggers=timer\n[a:red]\nwrite_error=EIO\ntrigger=timer\n",
         ":5: [a:red] trigger “timer” cannot be set: Input/output error"},
        // A trigger's settings, each written to its file as the board starts.
        {"[board]\ntriggers=timer\n[a:red]\ndelay_on=100\n",
         ":4: [a:red] delay_on is a trigger's setting, and no trigger= starts one"},
        {"[board]\ntriggers=heartbeat\n[a:red]\ntrigger=heartbeat\ninvert=1\ndelay_off=900\n",
         ":6: [a:red] the trigger “heartbeat” has no delay_off"},
        {"[board]\ntriggers=timer\n[a:red]\ntrigger=timer\ndelay_on=0x10\n",
         ":5: [a:red] delay_on “0x10” is refused: Invalid argument"},
        {"[board]\ntriggers=oneshot\n[a:red]\ntrigger=oneshot\ndelay_off=-1\n",
         ":5: [a:red] delay_off “-1” is refused: Invalid argument"},
        {"[board]\ntriggers=heartbeat\n[a:red]\ntrigger=heartbeat\ninvert=abc\n",
         ":5: [a:red] invert “abc” is refused: Invalid argument"},
        {"[board]\ntriggers=pattern\n[a:red]\nmax_brightness=100\ntrigger=pattern\n"
         "pattern=255 100 0 100\n",
         ":6: [a:red] pattern “255 100 0 100” is refused: Invalid argument"},
        {"[board]\ntriggers=pattern\n[a:red]\ntrigger=pattern\npattern=255 100 0 100\n"
         "repeat=0\n",
         ":6: [a:red] repeat “0” is refused: Invalid argument"},
        {"[board]\ntriggers=transient\n[a:red]\ntrigger=transient\nstate=2\nduration=500\n",
         ":5: [a:red] state “2” is refused: Invalid argument"},
        {"[board]\ntriggers=transient\n[a:red]\ntrigger=transient\nduration=\\x\n",
         ":5: [a:red] duration: Key file contains key “duration” which has a value that cannot be "
         "interpreted."},
    };
    const std::string board = path("board.ini");
    // The file that the command would create. Its absence after a run shows that the command was
    // not started.
    const std::string marker = path("command-ran");
    for (const malformed_case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case replaces the whole file, so nothing of the previous board remains. A length of
        // -1 means up to the terminating NUL, which is why no case can hold a NUL byte.
        ASSERT_TRUE(g_file_set_contents(board.c_str(), c.text, -1, nullptr));
        // There is no call to board_unavailable() here: the refusal must come before a board is
        // mounted, so the test runs on machines without FUSE as well.
        const program_run run = ledsim({"run", board, "--", "touch", marker});
        EXPECT_EQ(run.status, 125);
        // The whole of standard error is compared, so a second message after the first would fail
        // the case too.
        EXPECT_EQ(run.error, "ledsim: " + board + c.problem + "\n");
        EXPECT_FALSE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));

        // "check" must give the same words as "run" for the same file. Only the status differs, 1
        // here against 125, since "check" has no command whose status could be confused with its
        // own.
        const program_run check = ledsim({"check", board});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.error, run.error);
    }
}

// Where the lamps sit on the device's face: good layouts pass "check", bad
// ones are refused at their line.
TEST_F(malformed_board, panel_layouts_are_checked_at_their_line)
{
    // The viewBox makes the picture 100 wide and 50 high. Its edge belongs to it: 100,50 is
    // accepted in the table below, while 101,20 and 10,51 are each one unit outside.
    const char *const face = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 50'/>";
    struct layout_case {
        const char *text;
        // A null pointer leaves the file absent, which is what the case of a picture that cannot
        // be found needs.
        const char *picture; // face.svg beside the board, or none
        const char *problem; // after "ledsim: FILE", empty for a good layout
    } cases[] = {
        {"[a:red]\nposition=0,0\n[b:red]\nposition=12.5,40\nsize=3\nshape=bar\n", nullptr, ""},
        {"[board]\npicture=face.svg\n[a:red]\nposition=100,50\nshape=square\n[a:green]\n"
         "[b]\nposition=50,25\n[c:red]\n",
         face, ""},
        {"[board]\npicture=face.svg\n[a:red]\n",
         "<?xml version='1.0'?>\n<!-- a face -->\n<svg width='40px' height='20'><g/></svg>", ""},
        {"[a:red]\nposition=12\n", nullptr,
         ":2: [a:red] position: “12” is not X,Y (two numbers from 0)"},
        {"[a:red]\nposition=-1,3\n", nullptr,
         ":2: [a:red] position: “-1,3” is not X,Y (two numbers from 0)"},
        {"[a:red]\nposition=1,2,3\n", nullptr,
         ":2: [a:red] position: “1,2,3” is not X,Y (two numbers from 0)"},
        {"[a:red]\nposition=1,nan\n", nullptr,
         ":2: [a:red] position: “1,nan” is not X,Y (two numbers from 0)"},
        {"[a:red]\nposition=1,2\nsize=0\n", nullptr,
         ":3: [a:red] size: “0” is not a number above 0"},
        {"[a:red]\nposition=1,2\nsize=3mm\n", nullptr,
         ":3: [a:red] size: “3mm” is not a number above 0"},
        {"[a:red]\nposition=1,2\nshape=star\n", nullptr,
         ":3: [a:red] shape: “star” is not round, square or bar"},
        {"[a:red]\nsize=3\n", nullptr, ":2: [a:red] size needs a position"},
        {"[a:red]\n\nshape=round\n", nullptr, ":3: [a:red] shape needs a position"},
        {"[a:red]\nposition=1,2\n[a:blue]\nposition=1,2\n", nullptr,
         ":4: [a:blue] “a” is placed already, at line 2"},
        {"[board]\npicture=face.svg\n[a:red]\nposition=101,20\n", face,
         ":4: [a:red] position is outside the picture"},
        {"[a:red]\nposition=10,51\n[board]\npicture=face.svg\n", face,
         ":2: [a:red] position is outside the picture"},
        {"[board]\npicture=face.svg\n[a:red]\n", nullptr,
         ":2: [board] picture: DIR/face.svg: No such file or directory"},
        {"[board]\npicture=face.svg\n[a:red]\n", "<html><body/></html>",
         ":2: [board] picture “face.svg” is no SVG picture"},
        {"[board]\npicture=face.svg\n[a:red]\n", "<svg viewBox='0 0 -1 5'/>",
         ":2: [board] picture “face.svg” has a viewBox that is not four numbers with a positive "
         "width and height"},
        {"[board]\npicture=face.svg\n[a:red]\n", "<svg width='10em' height='5'/>",
         ":2: [board] picture “face.svg” gives its size neither as a viewBox nor as a width and "
         "height in px"},
    };
    const std::string board = path("board.ini");
    const std::string picture = path("face.svg");
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(g_file_set_contents(board.c_str(), c.text, -1, nullptr));
        // Without this the picture of the case before would still lie there, and the case that
        // expects "No such file or directory" would find it.
        g_remove(picture.c_str());
        if (c.picture) {
            ASSERT_TRUE(g_file_set_contents(picture.c_str(), c.picture, -1, nullptr));
        }
        // Copied because the placeholder in it may be replaced. The table cannot hold the real
        // directory, whose name is new in each run.
        std::string problem = c.problem;
        const size_t dir = problem.find("DIR");
        // path("") ends in a slash and the expected text has one after DIR, so the last character
        // is cut off. With a directory /tmp/ledsim-test-AB12CD, "DIR/face.svg" becomes
        // "/tmp/ledsim-test-AB12CD/face.svg".
        if (dir != std::string::npos)
            problem.replace(dir, 3, path("").substr(0, path("").size() - 1));
        const program_run check = ledsim({"check", board});
        // An empty problem stands for a good layout, which must end with 0 and, as the next line
        // checks, leave standard error empty.
        EXPECT_EQ(check.status, problem.empty() ? 0 : 1);
        EXPECT_EQ(check.error, problem.empty() ? "" : "ledsim: " + board + problem + "\n");
    }
}

// Output paths that would lose data are refused before the command runs
// or any file is written.
TEST_F(malformed_board, output_paths_that_would_lose_data_are_refused_before_the_run)
{
    const std::string board = path("board.ini");
    // Kept in a variable so that the file can be compared with it after each run. The board is
    // well-formed, which leaves the output paths as the reason for each refusal.
    const std::string description = "[a:red]\nmax_brightness=1\n";
    ASSERT_TRUE(g_file_set_contents(board.c_str(), description.c_str(), -1, nullptr));
    const std::string out = path("out");
    const std::string marker = path("command-ran");
    // g_path_get_basename ignores the trailing slash, so for /tmp/x/ it gives "x". The next line
    // builds /tmp/x/../x/board.ini from it, which is the board's own file under a spelling that a
    // comparison of the texts would not match.
    char *directory = g_path_get_basename(path("").c_str());
    const std::string board_by_way_of_parent = path("../") + directory + "/board.ini";
    g_free(directory);
    // Two kinds of refusal are covered. Paths that clash with each other or with the board end
    // with 125, and an option that is empty or given twice is a usage error with 2. In a clash
    // spelled in two ways, the message shows the path as --record gave it.
    struct path_case {
        std::vector<std::string> options;
        int status;
        std::string error; // after "ledsim: ", its first line
    } cases[] = {
        {{"--trace", out, "--record", out},
         125,
         "--trace and --record name one file, " + out + ": each needs its own"},
        {{"--trace", out, "--record=" + path("./out")},
         125,
         "--trace and --record name one file, " + path("./out") + ": each needs its own"},
        {{"--record", board}, 125, "--record " + board + " is the board's own description"},
        {{"--trace=" + board_by_way_of_parent},
         125,
         "--trace " + board_by_way_of_parent + " is the board's own description"},
        {{"--record", ""}, 2, "empty value for \"--record\"; try ledsim run --help"},
        {{"--record="}, 2, "empty value for \"--record\"; try ledsim run --help"},
        {{"--trace="}, 2, "empty value for \"--trace\"; try ledsim run --help"},
        {{"--record", out, "--record", path("other")},
         2,
         "\"--record\" given twice; try ledsim run --help"},
        {{"--trace", out, "--trace=" + out}, 2, "\"--trace\" given twice; try ledsim run --help"},
    };
    for (const path_case &c : cases) {
        SCOPED_TRACE(c.error);
        // The options go before the board, because words after "--" belong to the command.
        std::vector<std::string> arguments{"run"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {board, "--", "touch", marker});
        const program_run run = ledsim(arguments);
        EXPECT_EQ(run.status, c.status);
        // Only the first line is compared. When there is no newline, find gives npos and substr
        // returns the whole text, so the comparison still holds.
        EXPECT_EQ(run.error.substr(0, run.error.find('\n')), "ledsim: " + c.error);
        EXPECT_FALSE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));
        // Refusing is not enough: an output file opened before the check would already exist, or
        // would already have been emptied.
        EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
        // Two of the cases name the board as the output, so its content must be unchanged after
        // the run. g_file_get_contents allocates the text anew for each case, and it is freed
        // below.
        char *kept = nullptr;
        ASSERT_TRUE(g_file_get_contents(board.c_str(), &kept, nullptr, nullptr));
        EXPECT_EQ(kept, description);
        g_free(kept);
    }
}

// --web listens on one IP address and port, named as a request's Host
// names them: anything else is a usage error before the board is up.
TEST_F(malformed_board, a_web_address_to_no_one_interface_is_refused_before_the_run)
{
    const std::string board = path("board.ini");
    ASSERT_TRUE(g_file_set_contents(board.c_str(), "[a:red]\n", -1, nullptr));
    const std::string marker = path("command-ran");
    // The middle part shared by the messages, from the space after "ADDRESS:PORT," to the opening
    // quote. Each case adds the address it gave and the closing quote.
    const std::string wants = " an IP address and a port from 0 to 65535, not \"";
    struct web_case {
        const char *address;
        std::string error; // after "ledsim: "
    } cases[] = {
        {"localhost:8080", "--web wants ADDRESS:PORT," + wants + "localhost:8080\""},
        {"127.0.0.1", "--web wants ADDRESS:PORT," + wants + "127.0.0.1\""},
        {"127.0.0.1:65536", "--web wants ADDRESS:PORT," + wants + "127.0.0.1:65536\""},
        {"127.0.0.1:-1", "--web wants ADDRESS:PORT," + wants + "127.0.0.1:-1\""},
        {"::1:8080", "--web wants ADDRESS:PORT," + wants + "::1:8080\""},
        {"[::1]", "--web wants ADDRESS:PORT," + wants + "[::1]\""},
        {"0.0.0.0:8080",
         "--web wants the address of one interface, not \"0.0.0.0\": the page's requests must "
         "name it"},
        {"[::]:0",
         "--web wants the address of one interface, not \"::\": the page's requests must name it"},
    };
    for (const web_case &c : cases) {
        SCOPED_TRACE(c.address);
        const program_run run =
            ledsim({"run", std::string("--web=") + c.address, board, "--", "touch", marker});
        // A bad address is a fault of the command line, so the status is 2 and not the 125 of a
        // bad board.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.error, "ledsim: " + c.error + "; try ledsim run --help\n");
        EXPECT_FALSE(g_file_test(marker.c_str(), G_FILE_TEST_EXISTS));
    }
}

// Finding the line once took time quadratic in the file's length: 40,000
// lines ran for minutes, far beyond this test's timeout.
TEST_F(malformed_board, error_at_the_end_of_a_large_file_names_its_line)
{
    // The expected line can be worked out: 2 lines here, 2 for each of the 20,000 LEDs, then
    // [last:red] at 40003, a blank line, a comment at 40005 and the fault at 40006. A change to
    // the count or to the tail must change the number in the message.
    std::string text = "[board]\ntriggers=timer\n";
    for (int i = 0; i < 20000; ++i)
        text += "[led" + std::to_string(i) + ":red]\nmax_brightness=1\n";
    text += "[last:red]\n\n# the fault\nthis is no key\n";
    const std::string board = path("board.ini");
    ASSERT_TRUE(g_file_set_contents(board.c_str(), text.c_str(), -1, nullptr));
    EXPECT_EQ(ledsim({"check", board}).error,
              "ledsim: " + board +
                  ":40006: Key file contains line “this is no key” which is not a key-value "
                  "pair, group, or comment\n");
}

TEST_F(malformed_board, shipped_boards_and_the_longest_kernel_name_are_well_formed)
{
    EXPECT_EQ(ledsim({"check", DEMO_BOARD}).status, 0);
    EXPECT_EQ(ledsim({"check", SEMANTICS_BOARD}).status, 0);
    const std::string board = path("board.ini");
    // Five groups of ten characters, then the nine of "f12345678" and the four of ":red" make 63
    // bytes, the longest name allowed. The malformed boards above hold the same name with one more
    // digit, 64 bytes, which is refused.
    ASSERT_TRUE(g_file_set_contents(
        board.c_str(), "[a123456789b123456789c123456789d123456789e123456789f12345678:red]\n", -1,
        nullptr));
    EXPECT_EQ(ledsim({"check", board}).status, 0);
}

} // namespace

namespace {

// Whatever a file ledsim reads is, it holds a bounded amount of it: an
// endless board is refused at a size no board has, an endless trace or
// recording at a line no trace has, and what fails to read is named.
TEST(input_files, endless_or_unreadable_ones_are_refused_by_name)
{
    struct input_case {
        std::vector<std::string> arguments;
        int status;
        // Looked for anywhere in standard error, so other text may stand around it.
        const char *message;
    };
    const std::vector<input_case> cases = {
        {{"check", "/dev/zero"}, 1, "ledsim: /dev/zero: larger than 256 MiB"},
        {{"plot", "/dev/zero", "-o", "/dev/null.png"},
         2,
         "ledsim: /dev/zero:1: a line longer than 1 MiB, not a file of ledsim's"},
        {{"diff", "/dev/zero", "/dev/zero"},
         2,
         "ledsim: /dev/zero:1: a line longer than 1 MiB, not a file of ledsim's"},
        {{"check", "/proc/self/mem"}, 1, "ledsim: /proc/self/mem: Input/output error"},
        {{"check", "/"}, 1, "ledsim: /: Is a directory"},
    };
    for (const input_case &c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const program_run result = ledsim(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

} // namespace

namespace {

// A known verb with too few or too many words says so, naming the verb.
TEST(verbs, a_wrong_number_of_arguments_is_named_as_such)
{
    struct count_case {
        std::vector<std::string> arguments;
        const char *message;
    };
    // Both sides of each range are tried: "activity" takes 1 or 2 words, so it is given 0 and 3.
    // The misspelled "advence" has the right number of words and must be reported as an unknown
    // verb, not as a wrong count.
    const std::vector<count_case> cases = {
        {{"advance"}, "ledsim: advance takes 1 argument, not 0; try ledsim advance --help\n"},
        {{"advance", "5", "6"},
         "ledsim: advance takes 1 argument, not 2; try ledsim advance --help\n"},
        {{"activity"},
         "ledsim: activity takes 1 or 2 arguments, not 0; try ledsim activity --help\n"},
        {{"activity", "network_green", "5", "6"},
         "ledsim: activity takes 1 or 2 arguments, not 3; try ledsim activity --help\n"},
        {{"plug"}, "ledsim: plug takes 1 argument, not 0; try ledsim plug --help\n"},
        {{"unplug", "power", "sd"},
         "ledsim: unplug takes 1 argument, not 2; try ledsim unplug --help\n"},
        {{"check"}, "ledsim: check takes 1 argument, not 0; try ledsim check --help\n"},
        {{"advence", "5"}, "ledsim: unknown verb \"advence\"; try ledsim --help\n"},
    };
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const program_run result = ledsim(c.arguments);
        // The words are counted before a board is looked for, so these cases run outside a run and
        // still end as usage errors with 2.
        EXPECT_EQ(result.status, 2);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the message.
        EXPECT_EQ(result.error.rfind(c.message, 0), 0u) << result.error;
    }
}

} // namespace

namespace {

// The test below walks this list and does not ask ledsim for its verbs, so a new verb is covered
// only once it is added here.
const char *const VERBS[] = {"run",      "plot",    "check", "unplug",  "plug",
                             "activity", "advance", "diff",  "capture", "sample"};

// Every verb takes -h, --help, -V and --version, and names a bad option as
// ledhost does: valid UTF-8 as it is, anything else escaped.
TEST(verbs, every_verb_knows_help_and_version_and_names_a_bad_option)
{
    // Serves as the reference: the version option of each verb must print exactly this text. It is
    // checked first, so that empty output could not match itself in the loop.
    const program_run version = ledsim({"--version"});
    ASSERT_EQ(version.out.rfind("ledsim ", 0), 0u) << version.out;
    for (const char *verb : VERBS) {
        SCOPED_TRACE(verb);
        const std::string help = "; try ledsim " + std::string(verb) + " --help\n";
        // "--vers" tries a shortened name. It has to be this long to be unique on every verb,
        // because "run" also has --view and --virtual-clock, which share "--v".
        for (const char *word : {"-V", "--version", "--vers"}) {
            const program_run run = ledsim({verb, word});
            EXPECT_EQ(run.status, 0) << word;
            EXPECT_EQ(run.out, version.out) << word;
        }
        const program_run long_help = ledsim({verb, "--help"});
        EXPECT_EQ(long_help.status, 0);
        // The text itself differs from verb to verb, so the short option is compared with the long
        // one and not with a fixed string.
        EXPECT_EQ(ledsim({verb, "-h"}).out, long_help.out);
        // The bytes c3 b6 are one UTF-8 letter and are shown as given, while ff occurs nowhere in
        // UTF-8 and becomes \xff. The escape byte is valid UTF-8 but a control character, and is
        // escaped too. A value given to --help is reported with the whole word, "=yes" included.
        const struct {
            const char *word, *error;
        } refused[] = {
            {"--bogus", "unknown option \"--bogus\""},
            {"--b\xc3\xb6gus", "unknown option \"--b\xc3\xb6gus\""},
            {"--b\xffgus", "unknown option \"--b\\xffgus\""},
            {"--\x1b[2J", "unknown option \"--\\x1b[2J\""},
            {"-q", "unknown option \"-q\""},
            {"--help=yes", "no value is taken by \"--help=yes\""},
        };
        for (const auto &c : refused) {
            const program_run run = ledsim({verb, c.word});
            EXPECT_EQ(run.status, 2) << c.word;
            // The message belongs on standard error alone, so a reader of standard output gets
            // nothing it could take for a result.
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.error, "ledsim: " + std::string(c.error) + help);
        }
    }
}

// Each way getopt spells an option means the same on every verb: a value
// after "=" or as the next word, a short option's value joined to it, a
// unique prefix of a long name, options before or after the operands, and
// "--" before an operand that starts with "-". Each case is refused on a
// value, so that it needs no board.
TEST(verbs, every_spelling_of_an_option_means_the_same)
{
    using words = std::vector<std::string>;
    // All spellings in one case must give the same status and the same words. Names such as "a"
    // and "b" need not exist where an option's value is at fault, because that is refused before a
    // file is opened. Where an option is good, the missing file is the error, which shows that the
    // option was accepted and the operand recognised: after "--", "-a" is reported as a file and
    // not as an option.
    const struct {
        std::vector<words> spellings;
        // 2 throughout except for the missing board, where "run" gives 125 as it does for a
        // malformed one.
        int status;
        // Left empty where the spellings carry different bad values, such as "abc", "5ms" and
        // 1000000001, one above the limit. The message quotes the value, so no single text would
        // fit them all.
        std::string error;
    } cases[] = {
        {{{"diff", "--tolerance=x", "a", "b"},
          {"diff", "--tolerance", "x", "a", "b"},
          {"diff", "a", "b", "--tol", "x"}},
         2,
         "ledsim: --tolerance wants milliseconds from 0 to 3600000, not \"x\"; try ledsim diff "
         "--help\n"},
        {{{"diff", "--period-tolerance=101", "a", "b"},
          {"diff", "a", "--period-tolerance", "101", "b"}},
         2,
         "ledsim: --period-tolerance wants a percentage from 0 to 100, not \"101\"; try ledsim "
         "diff --help\n"},
        {{{"diff", "--", "-a", "b"}, {"diff", "--tolerance=1", "--", "-a", "b"}},
         2,
         "ledsim: -a: No such file or directory\n"},
        // --only takes one value, never the operands after it.
        {{{"diff", "--only", "power", "/nonexistent/a.rec", "b.rec"},
          {"diff", "--only=power", "/nonexistent/a.rec", "b.rec"},
          {"diff", "--only", "power,status", "/nonexistent/a.rec", "b.rec"},
          {"diff", "--only", "power", "--only", "status", "/nonexistent/a.rec", "b.rec"},
          {"diff", "/nonexistent/a.rec", "--only", "power", "b.rec"}},
         2,
         "ledsim: /nonexistent/a.rec: No such file or directory\n"},
        {{{"diff", "--only", "power,,status", "a.rec", "b.rec"}},
         2,
         "ledsim: --only wants LED names separated by commas, not \"power,,status\"; try ledsim "
         "diff --help\n"},
        {{{"diff", "--only=power,", "a.rec", "b.rec"}},
         2,
         "ledsim: --only wants LED names separated by commas, not \"power,\"; try ledsim diff "
         "--help\n"},
        {{{"sample", "--record=r", "--rate=0"}, {"sample", "--rate", "0", "--record", "r"}},
         2,
         "ledsim: --rate wants samples a second from 1 to 10000, not \"0\"; try ledsim sample "
         "--help\n"},
        {{{"sample", "--record=r", "--for=x"}, {"sample", "--for", "x", "--rec", "r"}},
         2,
         "ledsim: --for wants seconds above 0, at most a year, as digits (2.5), not \"x\"; try "
         "ledsim sample --help\n"},
        // Numbers strictly as the rule says: what strtod and strtoul would
        // also take is refused.
        {{{"sample", "--record=r", "--for=0x1"}},
         2,
         "ledsim: --for wants seconds above 0, at most a year, as digits (2.5), not \"0x1\"; "
         "try ledsim sample --help\n"},
        {{{"sample", "--record=r", "--for= 1"}},
         2,
         "ledsim: --for wants seconds above 0, at most a year, as digits (2.5), not \" 1\"; "
         "try ledsim sample --help\n"},
        {{{"sample", "--record=r", "--for=1e0"}},
         2,
         "ledsim: --for wants seconds above 0, at most a year, as digits (2.5), not \"1e0\"; "
         "try ledsim sample --help\n"},
        {{{"sample", "--record=r", "--rate= 5"}},
         2,
         "ledsim: --rate wants samples a second from 1 to 10000, not \" 5\"; try ledsim sample "
         "--help\n"},
        {{{"plot", "-ox.pdf", "none.trace"},
          {"plot", "-o", "x.pdf", "none.trace"},
          {"plot", "none.trace", "-o", "x.pdf"},
          {"plot", "-o", "x.pdf", "--", "none.trace"}},
         2,
         "ledsim: x.pdf: the picture's name must end in .svg, .png or .vcd\n"},
        {{{"plot", "a", "b", "c", "-o", "x.svg"}, {"plot", "-o", "x.svg", "--", "a", "b", "c"}},
         2,
         "ledsim: plot takes 1 or 2 arguments, not 3; try ledsim plot --help\n"},
        {{{"run", "--virtual-clock=1", "b.ini", "true"},
          {"run", "b.ini", "--virtual-clock=1", "true"}},
         2,
         "ledsim: no value is taken by \"--virtual-clock=1\"; try ledsim run --help\n"},
        {{{"run", "b.ini"}, {"run", "--view", "b.ini", "--"}, {"run", "--view", "--", "b.ini"}},
         2,
         "ledsim: no command given; try ledsim run --help\n"},
        // After "--", the board, then the command.
        {{{"run", "--", "/nonexistent/b.ini", "true"},
          {"run", "/nonexistent/b.ini", "--", "true"},
          {"run", "--view", "--", "/nonexistent/b.ini", "true"}},
         125,
         "ledsim: /nonexistent/b.ini: No such file or directory\n"},
        // A prefix of more than one long option names them, as getopt's own
        // message does.
        {{{"run", "--v", "b.ini", "true"}, {"run", "b.ini", "--v", "true"}},
         2,
         "ledsim: ambiguous option \"--v\", which could be --view, --virtual-clock or "
         "--version; try ledsim run --help\n"},
        {{{"run", "--vi=1", "b.ini", "true"}},
         2,
         "ledsim: ambiguous option \"--vi=1\", which could be --view or --virtual-clock; try "
         "ledsim run --help\n"},
        {{{"diff", "--j", "a.rec", "b.rec"}},
         2,
         "ledsim: ambiguous option \"--j\", which could be --junit or --json; try ledsim diff "
         "--help\n"},
        {{{"advance", "abc"},
          {"advance", "--", "-5"},
          {"advance", "5ms"},
          {"advance", "1000000001"}},
         2,
         ""},
        {{{"activity", "network_green", "+5"}, {"activity", "--", "network_green", " 5"}}, 2, ""},
        {{{"plug", "--"}, {"plug"}},
         2,
         "ledsim: plug takes 1 argument, not 0; try ledsim plug --help\n"},
        {{{"unplug", "power red"}, {"unplug", "--", "power red"}},
         2,
         "ledsim: no board has a name with white space or a control character: \"power red\"; "
         "try ledsim unplug --help\n"},
        {{{"activity", "net\x1b[2J", "5"}},
         2,
         "ledsim: no board has a name with white space or a control character: \"net\\x1b[2J\"; "
         "try ledsim activity --help\n"},
    };
    for (const auto &c : cases) {
        for (const words &spelling : c.spellings) {
            // The full command line goes into the trace, because the spellings of one case share
            // their expected result and could not be told apart in a failure.
            std::string shown;
            for (const std::string &word : spelling)
                shown += word + " ";
            SCOPED_TRACE(shown);
            const program_run run = ledsim(spelling);
            EXPECT_EQ(run.status, c.status);
            // An empty error is not a wish for silence: the branch below then requires the message
            // about milliseconds up to the point where the refused value is quoted.
            if (!c.error.empty())
                EXPECT_EQ(run.error, c.error);
            else
                EXPECT_EQ(
                    run.error.rfind("ledsim: MS wants milliseconds from 0 to 1000000000, not ", 0),
                    0u)
                    << run.error;
        }
    }
}

} // namespace
