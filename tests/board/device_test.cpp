// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "ledsim capture" and "ledsim sample" on a fake LED class directory that
// each case builds: what a board description and a recording make of it,
// that the directory is only read, and the calls refused.
#include "ledsim_run.h"
#include "scratch_dir.h"

#include <csignal>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A directory laid out as /sys/class/leds: one directory an LED, one file
// an attribute.
class fake_led_class : public testing::Test {
protected:
    // The tree that plays the class directory sits one level below the scratch directory, so that
    // boards and recordings can lie beside it without being listed as LEDs. A fatal failure here
    // makes GoogleTest skip the case's body.
    void SetUp() override
    {
        root_ = make_scratch_dir("ledsim-device-XXXXXX");
        ASSERT_FALSE(root_.empty());
        dir = root_ + "/leds";
        g_mkdir(dir.c_str(), 0755);
    }
    // Takes the boards, recordings and FIFOs a case left behind along with the tree, since all of
    // them lie below `root_`.
    void TearDown() override
    {
        ASSERT_TRUE(remove_scratch_dir(root_));
    }

    // Builds one LED from a map of attribute file to contents. A case that needs something other
    // than a regular file, a FIFO or a symlink, adds it afterwards in the directory made here.
    void led(const std::string &name, const std::map<std::string, std::string> &files)
    {
        // The directory has to come first: g_file_set_contents() creates a file, not the
        // directories above it.
        g_mkdir((dir + "/" + name).c_str(), 0755);
        for (const auto &[file, text] : files)
            put(name, file, text);
    }
    // Writes one file as given, its line end included, as the text of a sysfs attribute has one.
    // An empty `name` puts the file straight into the class directory, and an empty `text` leaves
    // an empty file, since the size is passed along.
    void put(const std::string &name, const std::string &file, const std::string &text)
    {
        ASSERT_TRUE(g_file_set_contents((dir + "/" + name + "/" + file).c_str(), text.c_str(),
                                        static_cast<gssize>(text.size()), nullptr));
    }
    // For what ledsim is to write: the result lies beside `dir`, not in it, so a captured board or
    // a recording does not become part of the tree under test.
    std::string path(const char *name) const
    {
        return root_ + "/" + name;
    }

    // Passed to ledsim as the class directory, and spelled out again in the expected texts, as
    // captures and error messages quote it.
    std::string dir;

private:
    // Private, so that cases reach it through path() and do not put files of their own into `dir`
    // by mistake.
    std::string root_;
};

// Of the eight LEDs built here four can be described. The others must each leave a comment that
// gives the reason, so that nothing drops out of a capture silently, with the exit status still 0.
TEST_F(fake_led_class, capture_writes_each_led_as_it_is_and_says_what_it_leaves_out)
{
    // The selected trigger is the bracketed one, and `invert` is kept as a setting of heartbeat.
    // brightness_hw_changed gets a comment, while uevent is passed over without a word.
    led("power:green", {{"max_brightness", "255\n"},
                        {"brightness", "255\n"},
                        {"trigger", "none kbd-capslock timer [heartbeat]\n"},
                        {"invert", "1\n"},
                        {"brightness_hw_changed", "255\n"},
                        {"uevent", ""}});
    // Without a trigger file the LED is written with has_trigger=false, which is not the same as a
    // trigger of none.
    led("mute", {{"max_brightness", "1\n"}, {"brightness", "1\n"}});
    // With [none] selected no trigger line is written. This is the one list that offers pattern,
    // so its place in the board's triggers line shows that the lists of the LEDs are merged,
    // without repeats.
    led("status:blue", {{"max_brightness", "100\n"},
                        {"brightness", "0\n"},
                        {"trigger", "[none] kbd-capslock timer heartbeat pattern\n"}});
    // This name would collide with the [board] section that holds the trigger list.
    led("board", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    // Brackets delimit a section's heading, so a name that holds them cannot be written as one.
    led("odd[name]", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    led("gone:red", {{"brightness", "0\n"}});
    led("zero:red", {{"max_brightness", "0\n"}, {"brightness", "0\n"}});
    // The semicolon separates the entries of the triggers line, where "a;b" would read as two
    // triggers. In a section heading it does no harm, so the LED itself is kept and only its
    // trigger is left out, with a comment in both sections.
    led("weird;trigger",
        {{"max_brightness", "7\n"}, {"brightness", "3\n"}, {"trigger", "none [a;b]\n"}});
    // A plain file among the LED directories: the expected text below has no line for it, not even
    // a comment.
    put("", "not-an-led", "1\n");

    const program_run capture = ledsim({"capture", dir});
    ASSERT_EQ(capture.status, 0) << capture.error;
    // Compared whole, so the order counts too: the LEDs left out come first, then [board], then
    // the sections, sorted by name and not in the order they were made above.
    EXPECT_EQ(capture.out, "# Captured by ledsim capture from " + dir +
                               ".\n"
                               "# not represented: the LED \"board\", a name the board format "
                               "cannot carry\n"
                               "# not represented: the LED gone:red, whose max_brightness cannot "
                               "be read: No such file or directory\n"
                               "# not represented: the LED \"odd[name]\", a name the board "
                               "format cannot carry\n"
                               "# not represented: the LED zero:red, whose max_brightness reads "
                               "\"0\\n\"\n"
                               "\n"
                               "[board]\n"
                               "triggers=kbd-capslock;timer;heartbeat;pattern\n"
                               "# not represented: the trigger \"a;b\"\n"
                               "\n"
                               "[mute]\n"
                               "max_brightness=1\n"
                               "brightness=1\n"
                               "has_trigger=false\n"
                               "\n"
                               "[power:green]\n"
                               "max_brightness=255\n"
                               "brightness=255\n"
                               "trigger=heartbeat\n"
                               "invert=1\n"
                               "# not represented: brightness_hw_changed, a file of the hardware\n"
                               "\n"
                               "[status:blue]\n"
                               "max_brightness=100\n"
                               "brightness=0\n"
                               "\n"
                               "[weird;trigger]\n"
                               "max_brightness=7\n"
                               "brightness=3\n"
                               "# not represented: the trigger \"a;b\"\n");

    // The description is one ledsim takes, written to a file as to stdout.
    const std::string board = path("captured.ini");
    ASSERT_EQ(ledsim({"capture", dir, "-o", board}).status, 0);
    EXPECT_EQ(text_of(board), capture.out);
    const program_run check = ledsim({"check", board});
    EXPECT_EQ(check.status, 0) << check.error;
    // The four triggers are those of the merged list: kbd-capslock, timer, heartbeat and pattern.
    // "a;b" is not among them.
    EXPECT_EQ(check.out, board + ": 4 LEDs, 4 triggers besides none\n");
}

// What the board's starting trigger shows depends on its settings: a timer
// blinking 100/900 on the device replays so, not at its 500/500 defaults.
TEST_F(fake_led_class, capture_keeps_each_triggers_settings_and_the_board_starts_with_them)
{
    const std::string triggers = "timer heartbeat oneshot pattern transient";
    // Gives the contents of a trigger file with `trigger` selected: under("timer") is "none
    // [timer] heartbeat oneshot pattern transient" and a line end. The name must be one of
    // `triggers`, else find() gives npos and replace() throws.
    const auto under = [&](const std::string &trigger) {
        std::string list = "none " + triggers + "\n";
        list.replace(list.find(trigger), trigger.size(), "[" + trigger + "]");
        return list;
    };
    // Settings away from the defaults, so that a capture that lost them would show in the replay
    // below.
    led("blink:red", {{"max_brightness", "255\n"},
                      {"brightness", "255\n"},
                      {"trigger", under("timer")},
                      {"delay_on", "100\n"},
                      {"delay_off", "900\n"}});
    led("beat:red", {{"max_brightness", "255\n"},
                     {"brightness", "0\n"},
                     {"trigger", under("heartbeat")},
                     {"invert", "1\n"}});
    // Lit while inverted, with on and off times that differ from each other, so that two values
    // swapped or lost on the way would show when the files are read back.
    led("shot:red", {{"max_brightness", "255\n"},
                     {"brightness", "255\n"},
                     {"trigger", under("oneshot")},
                     {"delay_on", "1500\n"},
                     {"delay_off", "300\n"},
                     {"invert", "1\n"}});
    // Write-only in sysfs, unreadable here too.
    ASSERT_EQ(mkfifo((dir + "/shot:red/shot").c_str(), 0200), 0);
    // The kernel ends each pair with a blank; an empty pattern is no setting.
    led("steps:red", {{"max_brightness", "100\n"},
                      {"brightness", "0\n"},
                      {"trigger", under("pattern")},
                      {"pattern", "100 200 0 200 \n"},
                      {"repeat", "3\n"}});
    // The empty pattern ends as a comment, but the repeat count beside it is still captured: one
    // setting left out does not take the others with it.
    led("unset:red", {{"max_brightness", "255\n"},
                      {"brightness", "0\n"},
                      {"trigger", under("pattern")},
                      {"pattern", "\n"},
                      {"repeat", "-1\n"}});
    // duration and state are kept as settings, activate is not: the expected board carries a
    // comment in its place.
    led("flash:red", {{"max_brightness", "255\n"},
                      {"brightness", "255\n"},
                      {"trigger", under("transient")},
                      {"activate", "1\n"},
                      {"duration", "1500\n"},
                      {"state", "1\n"}});
    const std::string board = path("captured.ini");
    const program_run capture = ledsim({"capture", dir, "-o", board});
    ASSERT_EQ(capture.status, 0) << capture.error;
    // Within a section the trigger's settings are sorted by name, hence delay_off before delay_on,
    // whatever order the directory lists them in.
    EXPECT_EQ(text_of(board), "# Captured by ledsim capture from " + dir +
                                  ".\n"
                                  "\n"
                                  "[board]\n"
                                  "triggers=timer;heartbeat;oneshot;pattern;transient\n"
                                  "\n"
                                  "[beat:red]\nmax_brightness=255\nbrightness=0\n"
                                  "trigger=heartbeat\ninvert=1\n"
                                  "\n"
                                  "[blink:red]\nmax_brightness=255\nbrightness=255\n"
                                  "trigger=timer\ndelay_off=900\ndelay_on=100\n"
                                  "\n"
                                  "[flash:red]\nmax_brightness=255\nbrightness=255\n"
                                  "trigger=transient\nduration=1500\nstate=1\n"
                                  "# not kept: activate reads \"1\"; the board starts transient "
                                  "without it\n"
                                  "\n"
                                  "[shot:red]\nmax_brightness=255\nbrightness=255\n"
                                  "trigger=oneshot\ndelay_off=300\ndelay_on=1500\ninvert=1\n"
                                  "# not kept: shot, which is a FIFO, no attribute file\n"
                                  "\n"
                                  "[steps:red]\nmax_brightness=100\nbrightness=0\n"
                                  "trigger=pattern\npattern=100 200 0 200\nrepeat=3\n"
                                  "\n"
                                  "[unset:red]\nmax_brightness=255\nbrightness=0\n"
                                  "trigger=pattern\nrepeat=-1\n"
                                  "# not kept: pattern reads \"\"; the board starts pattern "
                                  "without it\n");
    const program_run check = ledsim({"check", board});
    EXPECT_EQ(check.status, 0) << check.error;

    // Only the replay needs FUSE. The capture and the check of its board have been tested by now,
    // so a machine without the device still covers them.
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse to serve the captured board";
    // The board as it starts: its files read back (a oneshot inverted is
    // lit), and the timer's edges.
    const char *read_back = "cd /sys/class/leds && for f in blink:red/delay_on blink:red/delay_off "
                            "beat:red/invert shot:red/delay_on shot:red/delay_off shot:red/invert "
                            "shot:red/brightness steps:red/pattern steps:red/repeat "
                            "flash:red/duration flash:red/state; do echo \"$f $(cat $f)\"; done";
    const std::string recording = path("captured.rec");
    // The files are read before the clock is advanced, so that they show the board as it starts.
    // The virtual clock then covers 2100 ms, two full periods of the timer, with no need to wait
    // for them.
    const program_run run =
        ledsim({"run", "--virtual-clock", "--record", recording, board, "--", "sh", "-c",
                read_back + std::string("; ") + LEDSIM_PATH + " advance 2100"});
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.out, "blink:red/delay_on 100\n"
                       "blink:red/delay_off 900\n"
                       "beat:red/invert 1\n"
                       "shot:red/delay_on 1500\n"
                       "shot:red/delay_off 300\n"
                       "shot:red/invert 1\n"
                       "shot:red/brightness 255\n"
                       "steps:red/pattern 100 200 0 200\n"
                       "steps:red/repeat 3\n"
                       "flash:red/duration 1500\n"
                       "flash:red/state 1\n");
    // Collects the colour changes of one LED as "TIME #COLOUR" and what follows, so "904 blink
    // colour #ff0000 kernel" becomes "904 #ff0000 kernel". With 900 ms dark and 100 ms lit the
    // edges after the first tick at 4 fall at 904, 1004, 1904 and 2004; the next, at 2904, lies
    // beyond the 2100 ms.
    std::string blink;
    std::istringstream lines(text_of(recording));
    for (std::string line; std::getline(lines, line);) {
        // The word "colour" in the search keeps out the header's line for the LED and its trigger
        // changes, neither of which has a '#' to cut at.
        if (line.find(" blink colour ") != std::string::npos)
            blink +=
                line.substr(0, line.find(" blink ")) + " " + line.substr(line.rfind('#')) + "\n";
    }
    // Lit as captured, it goes dark on the timer's first tick, a jiffy on.
    EXPECT_EQ(blink, "0 #ff0000\n4 #000000 kernel\n904 #ff0000 kernel\n1004 #000000 kernel\n"
                     "1904 #ff0000 kernel\n2004 #000000 kernel\n");
}

TEST_F(fake_led_class, capture_and_sample_only_read_the_device)
{
    led("power:red", {{"max_brightness", "255\n"},
                      {"brightness", "7\n"},
                      {"trigger", "none [timer]\n"},
                      {"delay_on", "100\n"}});
    const std::string files[] = {"max_brightness", "brightness", "trigger", "delay_on"};
    // Holds each file's state from before the two commands, by file name. Access times are not
    // compared, since reading may change them.
    std::map<std::string, struct stat> before;
    for (const std::string &f : files)
        ASSERT_EQ(stat((dir + "/power:red/" + f).c_str(), &before[f]), 0);
    // Both commands write their results beside the tree, so a change found below would come from
    // how they treat the LED's files.
    ASSERT_EQ(ledsim({"capture", dir, "-o", path("board.ini")}).status, 0);
    ASSERT_EQ(ledsim({"sample", dir, "--record", path("r.rec"), "--for", "0.05"}).status, 0);
    for (const std::string &f : files) {
        struct stat after {};
        ASSERT_EQ(stat((dir + "/power:red/" + f).c_str(), &after), 0);
        // The nanoseconds matter: a write of the same value leaves the size alone and could fall
        // within the same second as the file's creation.
        EXPECT_EQ(after.st_mtim.tv_nsec, before[f].st_mtim.tv_nsec) << f;
        EXPECT_EQ(after.st_mtim.tv_sec, before[f].st_mtim.tv_sec) << f;
        EXPECT_EQ(after.st_size, before[f].st_size) << f;
    }
}

// A device tree that is no sysfs: files that would hang a read or never
// end it, and names or numbers a board cannot hold. Capture says why in a
// comment for each, and writes a board that check takes.
TEST_F(fake_led_class, capture_reads_a_hostile_tree_with_bounds_and_writes_a_board_check_takes)
{
    // A valid file name on Linux, but above the 63 bytes that a kernel LED name can have.
    const std::string long_name(100, 'x');
    // More than the 4096 bytes of a usual page, which is the bound an attribute's text has to
    // keep.
    const std::string long_text(5000, '1');
    // A FIFO without a writer blocks a plain open for reading, so each of the three LEDs would
    // hang a careless capture at another file. A lost brightness or trigger costs only that line;
    // a lost max_brightness costs the LED, as a board cannot describe it without one.
    led("fifo:red", {{"max_brightness", "1\n"}});
    ASSERT_EQ(mkfifo((dir + "/fifo:red/brightness").c_str(), 0644), 0);
    led("fifo:green", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    ASSERT_EQ(mkfifo((dir + "/fifo:green/trigger").c_str(), 0644), 0);
    led("fifo:blue", {{"brightness", "0\n"}});
    ASSERT_EQ(mkfifo((dir + "/fifo:blue/max_brightness").c_str(), 0644), 0);
    // Reading /dev/zero has no end. The link is turned down for being a symlink, so its target
    // does not matter.
    led("zero:red", {{"max_brightness", "1\n"}});
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero:red/brightness").c_str()), 0);
    led("long:red", {{"max_brightness", long_text}, {"brightness", "0\n"}});
    led("a b:red", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    led(long_name, {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    // This is 2 to the power of 32, one more than the largest max_brightness a board takes,
    // 4294967295.
    led("wide:red", {{"max_brightness", "4294967296\n"}, {"brightness", "0\n"}});
    // Settings a device may read that the board's trigger would refuse, or
    // a file of another trigger (the trigger changed while it was read).
    led("refused:red", {{"max_brightness", "1\n"},
                        {"brightness", "0\n"},
                        {"trigger", "none [timer] pattern\n"},
                        {"delay_on", "0x10\n"},
                        {"delay_off", "100\n"},
                        {"pattern", "0 100 1 100 \n"}});
    // Here the trigger does have both files, but refuses the values: a pattern of the single pair
    // "0 100" and a repeat count of 0.
    led("once:red", {{"max_brightness", "1\n"},
                     {"brightness", "0\n"},
                     {"trigger", "none timer [pattern]\n"},
                     {"pattern", "0 100\n"},
                     {"repeat", "0\n"}});
    const std::string retitles = "\x1b]0;T\a:red"; // a terminal's title set
    led(retitles, {{"max_brightness", "1\n"}});
    // Makes sample stop at this LED below, so that its name has to appear in an error message.
    ASSERT_EQ(mkfifo((dir + "/" + retitles + "/brightness").c_str(), 0644), 0);

    const std::string board = path("captured.ini");
    const program_run capture = ledsim({"capture", dir, "-o", board});
    ASSERT_EQ(capture.status, 0) << capture.error;
    const std::string text = text_of(board);
    // Pieces of the captured board, not the whole of it. Those that start with a section's heading
    // also pin where the comment stands, and "trigger=timer" followed by delay_off=100 shows that
    // a good setting survives the refused one beside it.
    const std::string notes[] = {
        "# not represented: the LED \"a b:red\", a name with a space, which ledsim's traces, "
        "recordings and requests cannot carry\n",
        "# not represented: the LED fifo:blue, whose max_brightness is a FIFO, no attribute "
        "file\n",
        "# not represented: the LED long:red, whose max_brightness is longer than a page, no "
        "attribute file\n",
        "# not represented: the LED wide:red, whose max_brightness 4294967296 is above the "
        "board's 4294967295\n",
        "# not represented: the LED \"" + long_name +
            "\", a name longer than the 63 bytes of a kernel LED name\n",
        "[fifo:red]\nmax_brightness=1\n# not kept: brightness, which is a FIFO, no attribute "
        "file\n",
        "[fifo:green]\nmax_brightness=1\nbrightness=0\n# not kept: trigger, which is a FIFO, no "
        "attribute file\n",
        "[zero:red]\nmax_brightness=1\n# not kept: brightness, which is a symlink, no attribute "
        "file\n",
        "trigger=timer\ndelay_off=100\n",
        "# not kept: delay_on reads \"0x10\", which the board's timer refuses: Invalid argument\n",
        "# not kept: pattern reads \"0 100 1 100\", which the board's timer has no file for\n",
        "# not kept: pattern reads \"0 100\", which the board's pattern refuses: Invalid "
        "argument\n",
        "# not kept: repeat reads \"0\", which the board's pattern refuses: Invalid argument\n",
    };
    // On a miss the whole capture is printed, as the piece alone would not tell what was written
    // instead.
    for (const std::string &note : notes)
        EXPECT_NE(text.find(note), std::string::npos) << note << "\nin:\n" << text;
    const program_run check = ledsim({"check", board});
    EXPECT_EQ(check.status, 0) << check.error;

    // Sample holds its files open: one it cannot read as an attribute
    // refuses the LED, named escaped, and nothing waits on it.
    const program_run sample = ledsim({"sample", dir, "--record", path("r.rec"), "--for", "0.01"});
    // Capture went on past such files with status 0, but sample gives up before it records. The
    // message must show the escape and bell bytes as \x1b and \x07, so that printing it cannot act
    // on the terminal.
    EXPECT_EQ(sample.status, 125);
    EXPECT_EQ(sample.error,
              "ledsim: " + dir + "/\\x1b]0;T\\x07:red/brightness is a FIFO, no attribute file\n");
}

// The single LED has a name with a space. With nothing left to describe, capture fails with status
// 1 and leaves no output file, so a script cannot mistake an empty board for a result.
TEST_F(fake_led_class, capture_refuses_a_tree_without_an_led_a_board_can_describe)
{
    led("a b:red", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    const std::string board = path("captured.ini");
    const program_run capture = ledsim({"capture", dir, "-o", board});
    EXPECT_EQ(capture.status, 1);
    EXPECT_EQ(capture.error, "ledsim: " + dir + " holds no LED that a board can describe\n");
    EXPECT_FALSE(g_file_test(board.c_str(), G_FILE_TEST_EXISTS));
}

// The recording's header, up to its first change at 0.
std::string header_of(const std::string &recording)
{
    // The search finds the line end before the first change, and the 1 added keeps that line end
    // in the header. If no change at 0 is found, npos plus 1 wraps to 0 and the result is empty,
    // which fails the comparison.
    return recording.substr(0, recording.find("\n0 ") + 1);
}

// The recording's changes and end, each time replaced by the window of
// milliseconds it fell in, so that a busy machine passes. A colour that
// stood for less than `glimpse_ms` (a sample taken between the writes of
// two channels of one colour, on a busy machine) is left out: sampling
// catches such states as a camera would.
std::vector<std::string> changes_in_windows(const std::string &recording, long window_ms,
                                            long glimpse_ms = 50)
{
    // `rest` keeps the blank after the time, so that it can be appended to the new time as it is.
    // An empty `rest` marks the recording's end.
    struct change {
        long ms;
        std::string rest;
    };
    std::vector<change> changes;
    std::istringstream in(recording);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a test for a prefix.
        const bool end = line.rfind("end ", 0) == 0;
        // Changes begin with their time in milliseconds. Lines of the header begin with a letter
        // and are skipped here.
        if (!end && (line.empty() || !g_ascii_isdigit(line[0])))
            continue;
        const std::string time = end ? line.substr(4) : line.substr(0, line.find(' '));
        changes.push_back({std::stol(time), end ? "" : line.substr(time.size())});
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < changes.size(); ++i) {
        const change &c = changes[i];
        // Integer division rounds down to the start of the window: with windows of 400 ms, 1234
        // becomes 1200 and 399 becomes 0.
        const long ms = c.ms / window_ms * window_ms;
        if (c.rest.empty()) {
            lines.push_back("end ~" + std::to_string(ms));
            continue;
        }
        // " LED colour ...": the next change of the same LED's colour.
        const std::string led_colour = c.rest.substr(0, c.rest.find(" #") + 1);
        bool glimpse = false;
        // Relies on the changes being in order of time, as it stops at the first one that is
        // `glimpse_ms` or more away. With 50 ms, a colour at 404 is dropped when the same LED has
        // another at 410, and the later one stays. The test for " colour " is needed because a
        // trigger change has no " #", which leaves `led_colour` empty, and an empty prefix matches
        // everything.
        for (size_t j = i + 1; j < changes.size() && changes[j].ms - c.ms < glimpse_ms; ++j)
            glimpse = glimpse || (c.rest.find(" colour ") != std::string::npos &&
                                  changes[j].rest.rfind(led_colour, 0) == 0);
        if (!glimpse)
            lines.push_back("~" + std::to_string(ms) + c.rest);
    }
    return lines;
}

// Two of the directories, status:red and status:green, are channels of one LED in the recording,
// so a change of colour takes two writes. A sample between them sees both channels dark, which is
// the state that changes_in_windows() leaves out.
TEST_F(fake_led_class, sample_records_each_change_while_the_command_runs)
{
    led("status:red",
        {{"max_brightness", "255\n"}, {"brightness", "0\n"}, {"trigger", "[none] timer\n"}});
    led("status:green",
        {{"max_brightness", "255\n"}, {"brightness", "255\n"}, {"trigger", "[none] timer\n"}});
    // Without a colour in its name the LED is recorded as white, so its single step of brightness
    // reads #ffffff.
    led("mute", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    const std::string red = dir + "/status:red/";
    // Changes 400 ms apart, each well over the 10 ms between samples.
    const std::string script =
        "sleep 0.4; echo 0 > " + dir + "/status:green/brightness; echo 255 > " + red +
        "brightness; sleep 0.4; echo 'none [timer]' > " + red + "trigger; sleep 0.4; echo 0 > " +
        red + "brightness; sleep 0.4; echo 1 > " + dir + "/mute/brightness; sleep 0.4; exit 3";
    const std::string recording = path("r.rec");
    // A rate of 100 samples a second gives the 10 ms between samples. Sampling ends with the
    // command, so no time is given.
    const program_run sample =
        ledsim({"sample", dir, "--record", recording, "--rate", "100", "--", "sh", "-c", script});
    EXPECT_EQ(sample.status, 3) << sample.error; // the command's own
    const std::string text = text_of(recording);
    EXPECT_EQ(header_of(text), "ledsim-recording 2\nboard leds\nsampled 100\nled mute white/1\nled "
                               "status red/255 green/255\n");
    // The sleeps add up, so change N falls at N times 400 ms or a little later and keeps its
    // window until the delays reach 400 ms. The colour that changes under the timer trigger is
    // marked "kernel", while those that change under none, or on an LED without triggers, are not.
    EXPECT_EQ(changes_in_windows(text, 400), (std::vector<std::string>{
                                                 "~0 status colour #00ff00",
                                                 "~400 status colour #ff0000",
                                                 "~800 status trigger timer",
                                                 "~1200 status colour #000000 kernel",
                                                 "~1600 mute colour #ffffff",
                                                 "end ~2000",
                                             }))
        << text;
}

// The command's end as "ledsim run" gives it: 128 + N when signal N killed
// it; and a request to stop sampling reaches it as the signal it was.
TEST_F(fake_led_class, sample_passes_on_the_commands_end_and_the_signal_to_stop)
{
    led("a:red", {{"max_brightness", "1\n"}, {"brightness", "0\n"}});
    const std::string recording = path("r.rec");
    // In the shell `$$` is its own process ID, so the command itself dies of the signal. With
    // SIGTERM as 15, the status expected of sample is 128 + 15 = 143.
    const struct {
        const char *script;
        int status;
    } ends[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
        {"kill -INT $$", 128 + SIGINT},
    };
    for (const auto &end : ends) {
        SCOPED_TRACE(end.script);
        const program_run sample =
            ledsim({"sample", dir, "--record", recording, "--", "sh", "-c", end.script});
        EXPECT_EQ(sample.status, end.status) << sample.error;
    }

    // SIGINT and SIGTERM to sample: the command says which it got.
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        const std::string ready = path("ready");
        // Left from the SIGINT round, the file would let the SIGTERM round send its signal before
        // the new shell has set its traps.
        g_remove(ready.c_str());
        // The file is touched only after both traps are set, so its presence means that a signal
        // will be answered. The sleeps are short because a shell runs a trap only once the command
        // in the foreground has ended.
        const std::string script = "trap 'exit 41' INT; trap 'exit 42' TERM; touch " + ready +
                                   "; while :; do sleep 0.01; done";
        // Spawned here and not through ledsim(), because the process ID is needed while sample is
        // still running.
        const char *argv[] = {LEDSIM_PATH, "sample", dir.c_str(), "--record",     recording.c_str(),
                              "--",        "sh",     "-c",        script.c_str(), nullptr};
        GPid pid = 0;
        // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would detach the process from this one, and the
        // waitpid() below could not collect its status.
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char **>(argv), nullptr,
                                  G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
        // Waits up to 400 times 50 ms, 20 seconds in all, so a command that does not start fails
        // the case instead of hanging it here.
        for (int tries = 0; tries < 400 && !g_file_test(ready.c_str(), G_FILE_TEST_EXISTS); ++tries)
            g_usleep(50000);
        kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        // Either status can come only from the matching trap, so it shows both that the signal was
        // passed on unchanged and that sample returned the command's own status.
        EXPECT_EQ(WEXITSTATUS(status), signal_number == SIGINT ? 41 : 42);
    }
}

// The board lists b before a, against the order of the names, so the order in the recording can
// only come from the board.
TEST_F(fake_led_class, sample_for_a_time_names_the_board_and_keeps_its_order)
{
    // A brightness of 9 out of 255 is recorded as 09 in the red channel. The LED below, at 1 out
    // of 1, is scaled to the full ff.
    led("a:red", {{"max_brightness", "255\n"}, {"brightness", "9\n"}});
    led("b:red", {{"max_brightness", "1\n"}, {"brightness", "1\n"}});
    const std::string board = path("board.ini");
    ASSERT_TRUE(
        g_file_set_contents(board.c_str(), "[b:red]\nmax_brightness=1\n[a:red]\n", -1, nullptr));
    const std::string recording = path("r.rec");
    const program_run sample = ledsim(
        {"sample", dir, "--record", recording, "--board", board, "--rate", "20", "--for", "0.3"});
    EXPECT_EQ(sample.status, 0) << sample.error;
    // One window spans the whole run of 0.3 seconds, so both starting colours fall in window 0 and
    // the end in the one that starts at 300.
    EXPECT_EQ(changes_in_windows(text_of(recording), 300),
              (std::vector<std::string>{"~0 b colour #ff0000", "~0 a colour #090000", "end ~300"}));
    // The header names the board by its file name, without the directory.
    EXPECT_EQ(header_of(text_of(recording)),
              "ledsim-recording 2\nboard board.ini\nsampled 20\nled b red/1\nled a red/255\n");

    // A board the device does not match is refused before anything runs.
    ASSERT_TRUE(g_file_set_contents(board.c_str(), "[b:red]\n[a:red]\n", -1, nullptr));
    const program_run mismatch =
        ledsim({"sample", dir, "--record", recording, "--board", board, "--for", "0.1"});
    // Without a max_brightness in its section the board's LED has 255, while the device reads 1.
    // The status 125 is that of sample's own refusals, apart from the usage errors, which give 2.
    EXPECT_EQ(mismatch.status, 125);
    EXPECT_EQ(mismatch.error, "ledsim: " + dir + "/b:red has max_brightness 1, the board 255\n");
}

TEST_F(fake_led_class, wrong_calls_are_refused_with_the_usage)
{
    // A sound LED, so that the cases which name this directory are refused for their arguments and
    // not for the tree.
    led("a:red", {{"max_brightness", "255\n"}, {"brightness", "0\n"}});
    const std::string rec = path("r.rec");
    // A wrong call gives status 2 with both commands. A directory that cannot be read is no wrong
    // call: sample then gives 125 and capture 1.
    struct refused_case {
        std::vector<std::string> arguments;
        int status;
        const char *first_line;
    } cases[] = {
        {{"sample", dir, "--for", "1"}, 2, "ledsim: --record FILE is needed"},
        {{"sample", dir, "--record"}, 2, "ledsim: missing argument for \"--record\""},
        {{"sample", dir, "--record", rec, "--rate", "0", "--for", "1"},
         2,
         "ledsim: --rate wants samples a second from 1 to 10000"},
        {{"sample", dir, "--record", rec, "--for", "-1"},
         2,
         "ledsim: --for wants seconds above 0, at most a year"},
        {{"sample", dir, "--record", rec, "--for", "1", "--", "true"},
         2,
         "ledsim: --for and a command exclude each other"},
        {{"sample", dir, "--record", rec, "--fast"}, 2, "ledsim: unknown option \"--fast\""},
        {{"sample", dir + "/none", "--record", rec, "--for", "1"},
         125,
         "ledsim: cannot read the LED class directory "},
        {{"capture", dir, "extra"}, 2, "ledsim: capture takes 0 or 1 arguments, not 2"},
        {{"capture", "-o"}, 2, "ledsim: missing argument for \"-o\""},
        {{"capture", dir + "/none"}, 1, "ledsim: cannot read the LED class directory "},
    };
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.first_line);
        const program_run run = ledsim(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // Only the start of the message is compared, as the text after it may hold the usage, or a
        // path and the system's reason.
        EXPECT_EQ(run.error.rfind(c.first_line, 0), 0u) << run.error;
    }
}

} // namespace
