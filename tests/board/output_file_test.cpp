// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Every file ledsim writes (a captured board, a recording, a picture, a VCD,
// a run's trace and recording) is written as a regular file only: a new
// one, an existing one replaced with its mode kept, a symlink written
// through to its target. A device node, a FIFO or a directory at the name
// is refused and left as it was; two names of one file are one file.
#include "ledsim_run.h"
#include "scratch_dir.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// Says whether this machine can run the cases that serve a board: /dev/fuse must open for reading
// and writing, and a trial "unshare" must manage a user and a mount namespace. The && means no
// process is started when the device is already out of reach.
bool board_available()
{
    return access("/dev/fuse", R_OK | W_OK) == 0 &&
           run_program({"unshare", "--user", "--map-current-user", "--mount", "true"}).status == 0;
}

class output_files : public testing::Test {
public:
    // Public because the writers' lambdas, which are not members, build their arguments with it.
    // An empty name gives the scratch directory itself with a trailing slash.
    std::string path(const std::string &name) const
    {
        return root_ + "/" + name;
    }

protected:
    // Lays out the inputs the writers read: a one-LED directory for capture and sample, and a
    // two-line trace for plot. An ASSERT that fails here keeps the test body from running.
    void SetUp() override
    {
        root_ = make_scratch_dir("ledsim-output-XXXXXX");
        ASSERT_FALSE(root_.empty());
        const std::string led = path("leds/a:red");
        ASSERT_EQ(g_mkdir_with_parents(led.c_str(), 0755), 0);
        ASSERT_TRUE(g_file_set_contents((led + "/max_brightness").c_str(), "255\n", -1, nullptr));
        ASSERT_TRUE(g_file_set_contents((led + "/brightness").c_str(), "9\n", -1, nullptr));
        ASSERT_TRUE(g_file_set_contents(path("board.trace").c_str(),
                                        "ledsim-trace 2\n0.000000 shows a:red 9/255 none by "
                                        "board\n1.000000 shows a:red 0/255 none by write\n",
                                        -1, nullptr));
    }
    void TearDown() override
    {
        ASSERT_TRUE(remove_scratch_dir(root_));
    }

private:
    std::string root_;
};

// A way to write a file at `target`, and the name it needs to end in.
struct writer {
    const char *name;
    // For plot this picks the format: its three writers pass the same arguments and differ in the
    // ending alone.
    const char *ending;
    bool needs_board;
    // A plain function pointer, so a lambda stored here can capture nothing; the fixture is handed
    // in as `test` instead.
    std::vector<std::string> (*arguments)(const output_files &test, const std::string &target);
};

// What is at the name before the writer runs.
enum class target_kind { none, regular, symlink, dangling_symlink, device, fifo, directory };

struct target_case {
    target_kind kind;
    bool written; // else refused, naming what it is
    // Null when `written` is true, and read only when it is false.
    const char *refusal;
};

} // namespace

TEST_F(output_files, only_a_regular_file_is_ever_written_or_replaced)
{
    const writer writers[] = {
        {"capture", ".ini", false,
         [](const output_files &t, const std::string &target) {
             return std::vector<std::string>{"capture", t.path("leds"), "-o", target};
         }},
        {"sample", ".rec", false,
         [](const output_files &t, const std::string &target) {
             return std::vector<std::string>{"sample", t.path("leds"), "--record",
                                             target,   "--for",        "0.01"};
         }},
        {"plot svg", ".svg", false,
         [](const output_files &t, const std::string &target) {
             return std::vector<std::string>{"plot", t.path("board.trace"), "-o", target};
         }},
        {"plot png", ".png", false,
         [](const output_files &t, const std::string &target) {
             return std::vector<std::string>{"plot", t.path("board.trace"), "-o", target};
         }},
        {"plot vcd", ".vcd", false,
         [](const output_files &t, const std::string &target) {
             return std::vector<std::string>{"plot", t.path("board.trace"), "-o", target};
         }},
        {"run --trace", ".trace", true,
         [](const output_files &, const std::string &target) {
             return std::vector<std::string>{"run", "--trace", target, DEMO_BOARD, "--", "true"};
         }},
        {"run --record", ".rec", true,
         [](const output_files &, const std::string &target) {
             return std::vector<std::string>{"run", "--record", target, DEMO_BOARD, "--", "true"};
         }},
    };
    const target_case targets[] = {
        {target_kind::none, true, nullptr},
        {target_kind::regular, true, nullptr},
        {target_kind::symlink, true, nullptr},
        {target_kind::dangling_symlink, true, nullptr},
        {target_kind::device, false, "a character device, not a regular file"},
        {target_kind::fifo, false, "a FIFO, not a regular file"},
        {target_kind::directory, false, "a directory, not a regular file"},
    };
    // Asked once, before the loops, as each answer may start a process.
    const bool board = board_available();
    // Runs on across writers, since all cases share one directory and every name must be new: with
    // seven targets each, capture gets out0.ini to out6.ini and sample starts at out7.rec.
    int case_number = 0;
    for (const writer &w : writers) {
        if (w.needs_board && !board)
            continue;
        for (const target_case &c : targets) {
            SCOPED_TRACE(std::string(w.name) + ", case " + std::to_string(case_number));
            const std::string name = "out" + std::to_string(case_number++) + w.ending;
            const std::string target = path(name), linked = path("linked-" + name);
            struct stat before {};
            switch (c.kind) {
            case target_kind::none:
                break;
            case target_kind::regular:
                ASSERT_TRUE(g_file_set_contents(target.c_str(), "old\n", -1, nullptr));
                // An unusual mode, so that a replacement made afresh shows: 0666 under the common
                // umask 022 would give 0644. chmod, unlike a create, is not cut down by the umask.
                ASSERT_EQ(chmod(target.c_str(), 0604), 0);
                break;
            case target_kind::symlink:
                ASSERT_TRUE(g_file_set_contents(linked.c_str(), "old\n", -1, nullptr));
                ASSERT_EQ(symlink(linked.c_str(), target.c_str()), 0);
                break;
            case target_kind::dangling_symlink:
                // The link's text is relative, so it resolves from the link's own directory, not
                // from the working directory of ledsim. It leads to `linked`, which does not exist
                // until the writer creates it.
                ASSERT_EQ(symlink(("linked-" + name).c_str(), target.c_str()), 0);
                break;
            case target_kind::device:
                // A node of its own, in the test's directory: /dev/null's
                // numbers, so that nothing happens if it were written.
                if (mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                    continue; // not root
                break;
            case target_kind::fifo:
                // Nobody reads this FIFO, so a plain open for writing would block and hang the
                // test instead of failing it.
                ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
                break;
            case target_kind::directory:
                ASSERT_EQ(g_mkdir(target.c_str(), 0755), 0);
                break;
            }
            // lstat looks at the name itself, not through a link. With nothing there it fails and
            // `before` stays zero, which does no harm: `before` is compared only for refused
            // targets, which exist.
            lstat(target.c_str(), &before);
            const program_run run = ledsim(w.arguments(*this, target));
            struct stat after {};
            const bool there = lstat(target.c_str(), &after) == 0;
            if (!c.written) {
                EXPECT_NE(run.status, 0);
                // The whole of standard error is compared, so any further output fails too.
                EXPECT_EQ(run.error, "ledsim: cannot write " + target + ": " + c.refusal + "\n");
                // The same type and inode number: the node was neither removed nor replaced by
                // another file.
                EXPECT_TRUE(there && (after.st_mode & S_IFMT) == (before.st_mode & S_IFMT) &&
                            after.st_ino == before.st_ino);
                continue;
            }
            EXPECT_EQ(run.status, 0) << run.error;
            // For either kind of link the name must still be a link afterwards, and the new
            // content is looked for in the file it leads to.
            const bool through =
                c.kind == target_kind::symlink || c.kind == target_kind::dangling_symlink;
            EXPECT_TRUE(there && (through ? S_ISLNK(after.st_mode) : S_ISREG(after.st_mode)));
            const std::string written = text_of(through ? linked : target);
            EXPECT_FALSE(written.empty() || written == "old\n");
            if (c.kind == target_kind::regular) {
                EXPECT_EQ(after.st_mode & 07777, 0604u);
            }
        }
    }
    // No file of ledsim's own is left beside them.
    GDir *directory = g_dir_open(path("").c_str(), 0, nullptr);
    ASSERT_NE(directory, nullptr);
    // g_dir_read_name leaves out "." and "..", and no case makes a name with a leading dot, so one
    // found here was left by a writer.
    while (const char *entry = g_dir_read_name(directory))
        EXPECT_NE(entry[0], '.') << entry;
    g_dir_close(directory);
}

TEST_F(output_files, two_names_of_one_file_are_one_file)
{
    if (!board_available())
        GTEST_SKIP() << "this machine cannot serve a board";
    ASSERT_EQ(g_mkdir(path("real").c_str(), 0755), 0);
    // "link/out" and "real/out" differ as text, and neither exists yet, so there is no inode to
    // compare: that they are one shows only once the directory link is followed.
    ASSERT_EQ(symlink(path("real").c_str(), path("link").c_str()), 0);
    const program_run run = ledsim({"run", "--trace", path("link/out"), "--record",
                                    path("real/out"), DEMO_BOARD, "--", "true"});
    EXPECT_EQ(run.status, 125);
    // The message gives the resolved path, not "link/out" as it was typed.
    EXPECT_EQ(run.error, "ledsim: --trace and --record name one file, " + path("real/out") +
                             ": each needs its own\n");
    EXPECT_FALSE(g_file_test(path("real/out").c_str(), G_FILE_TEST_EXISTS));
}
