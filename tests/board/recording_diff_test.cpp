// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "ledsim diff" compares recordings as a person watching the LEDs would:
// times within the tolerance, blinking by period and time on whatever its
// phase, and bad input refused with its file and line.
#include "program_run.h"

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

// Kernel edges of "status" blinking in `colour` from `start` (under
// `trigger` from then on when one is given), the first rise `phase` ms
// after it, for as long as they come before `until`.
std::string blink_edges(long long start, long long period, long long on, long long until,
                        const char *trigger = "timer", long long phase = 0,
                        const char *colour = "#0000ff")
{
    // The trigger line carries `start` itself, not the first rise, so a phase delays the flashes
    // but not the moment the trigger is set. With a null `trigger` no such line is written, and
    // the edges carry on under whatever trigger the recording set before; SLOWS and DIMS rely on
    // this to change the blink without changing the trigger.
    std::string text = trigger ? std::to_string(start) + " status trigger " + trigger + "\n" : "";
    // `until` is exclusive. From 200 with a period of 1000 and an `until` of 6000 the rises are
    // 200, 1200 and so on to 5200; a rise at 6000 itself would be left out.
    for (long long rise = start + phase; rise < until; rise += period) {
        text += std::to_string(rise) + " status colour " + colour + " kernel\n";
        // The fall is dropped when it would come at or after `until`, so a blink cut short while
        // lit leaves the LED lit. With 100 ms on and an `until` of 6000, the rise at 5800 still
        // gets its fall at 5900 and the LED ends dark.
        if (rise + on < until)
            text += std::to_string(rise + on) + " status colour #000000 kernel\n";
    }
    return text;
}

// Kernel edges of "status" under heartbeat from `start`: a 70 ms flash, a
// second a quarter `period` after it, every `period` (as the kernel's,
// whose period shortens with the load), for as long as they come before
// `until`.
std::string heartbeat_edges(long long start, long long period, long long until)
{
    // The trigger line comes before the first rise, which has the same time: the order of lines
    // within one millisecond tells the reader that the colour belongs to the new trigger.
    std::string text = std::to_string(start) + " status trigger heartbeat\n";
    // The quarter is an integer division: 1260 gives 315, 860 gives 215 and 1170 gives 292. A
    // quarter must be longer than the 70 ms flash, or the second rise would be written after a
    // fall that is later than it and the times would go back, which the reader refuses.
    for (long long beat = start; beat < until; beat += period)
        for (const long long rise : {beat, beat + period / 4}) {
            // Rise and fall are each checked against `until`, since the second flash of the last
            // beat may lie past it although the beat itself does not. With 1260 and 6000 the last
            // beat is 5040, its second flash rises at 5355 and falls at 5425, which is the 5.425 s
            // a report below expects.
            if (rise < until)
                text += std::to_string(rise) + " status colour #ff0000 kernel\n";
            if (rise + 70 < until)
                text += std::to_string(rise + 70) + " status colour #000000 kernel\n";
        }
    return text;
}

// Constants at namespace scope in one source file are initialised in the order they are written,
// so HEADER must stay above this group, and each of these above the ones built from it.
const std::string POWER_RED = "100 power colour #ff0000\n";
const std::string BLINK = blink_edges(200, 1000, 500, 6000);
// The recording most cases start from: power turns red at 100 ms and stays so, status blinks.
// Having both a steady LED and a blinking one lets a case disturb one and leave the other as it
// was.
const std::string GOLDEN = HEADER + POWER_RED + BLINK + "end 6000\n";

// A status LED blinking at 100/100 ms for 10 s, and ways it can go wrong
// after 6 s.
const std::string TEN_SECONDS = HEADER + blink_edges(0, 200, 100, 10000) + "end 10000\n";
const std::string STOPS = HEADER + blink_edges(0, 200, 100, 6000) + "end 10000\n";
// The first blink falls at 5900 and the slower one rises at 6000, just when the next rise of the
// old rhythm was due. The change shows from the second blink's fall on, which comes at 6500
// instead of 6100, yet the report must date it from 6.000 s.
const std::string SLOWS = HEADER + blink_edges(0, 200, 100, 6000) +
                          blink_edges(6000, 1000, 500, 10000, nullptr) + "end 10000\n";
// Period, time on and trigger are the same on both sides of 6 s, so the colour is the one thing
// that can tell this run from TEN_SECONDS.
const std::string DIMS = HEADER + blink_edges(0, 200, 100, 6000) +
                         blink_edges(6000, 200, 100, 10000, nullptr, 0, "#280000") + "end 10000\n";

// The same as run on the machine's clock: every change `shift` ms later
// and 0 to 2 ms more off (the fixtures' changes are 4 ms apart or more, so
// their order holds), the end 20 ms later.
std::string jittered(const std::string &recording, long long shift)
{
    // The text is rebuilt line by line. `recording` must end with a newline: without one find()
    // gives npos, `start` wraps round to 0 and the loop begins again.
    std::string text;
    size_t start = 0;
    while (start < recording.size()) {
        const size_t end = recording.find('\n', start);
        std::string l = recording.substr(start, end - start);
        start = end + 1;
        // A line that starts with a digit is a change; the header lines and the end line start
        // with a letter. Header lines match neither branch and are copied as they are.
        if (!l.empty() && g_ascii_isdigit(l[0])) {
            const size_t space = l.find(' ');
            const long long at = std::stoll(l.substr(0, space));
            // The wobble is (at / 7) % 3, worked out from the time itself so that each run of the
            // test gives the same text. For a change at 100 with a shift of 7: 100 / 7 is 14, 14 %
            // 3 is 2, and the new time is 109; one at 200 becomes 208. Changes of the same moment
            // get the same wobble, so a trigger and the colour set with it stay together.
            l = std::to_string(at + shift + at / 7 % 3) + l.substr(space);
        } else if (l.rfind("end ", 0) == 0) {
            // The 20 ms added here are more than the 2 ms a change can wobble, so the end stays
            // behind the last change. An end of 10000 shifted by 7 becomes 10027.
            l = "end " + std::to_string(std::stoll(l.substr(4)) + shift + 20);
        }
        text += l + "\n";
    }
    return text;
}

// `recording` as a sampler reading `rate_hz` times a second sees it: each
// change at the first sample after it, the first sample `phase` ms in.
std::string sampled(const std::string &recording, long long rate_hz, long long phase)
{
    // Whole milliseconds between samples: 50 Hz gives 20. The rate must not exceed 1000, above
    // which this is 0 and the rounding below would divide by it.
    const long long period = 1000 / rate_hz;
    std::string text;
    size_t start = 0;
    // As in jittered(), each line must end with a newline for this loop to finish.
    while (start < recording.size()) {
        const size_t end = recording.find('\n', start);
        std::string l = recording.substr(start, end - start);
        start = end + 1;
        // A sampled line belongs to version 2 of the format and is refused in version 1, so the
        // version must change along with the line added after the board.
        if (l == "ledsim-recording 1") {
            l = "ledsim-recording 2";
        } else if (l.rfind("board ", 0) == 0) {
            // The rate has its one allowed place here, after the board line and before the led
            // lines. It makes the header five lines long, so every later line number is one higher
            // than in the recording passed in.
            l += "\nsampled " + std::to_string(rate_hz);
        } else if (!l.empty() && g_ascii_isdigit(l[0])) {
            const size_t space = l.find(' ');
            const long long at = std::stoll(l.substr(0, space));
            // Adding period - 1 before the division rounds up to the next sample, and a change
            // that falls on a sample keeps its time. At 50 Hz with a phase of 13, a rise at 0 is
            // seen at 13 and its fall at 70 at 13 + 76 / 20 * 20 = 73, a flash of 60 ms; the next,
            // from 292 to 362, is seen from 293 to 373, 80 ms. The same 70 ms flash thus comes out
            // in two lengths. Rounding up keeps the order of the changes.
            const long long seen =
                at <= phase ? phase : phase + (at - phase + period - 1) / period * period;
            l = std::to_string(seen) + l.substr(space);
        }
        text += l + "\n";
    }
    return text;
}

// `status` is the program's exit status: the cases expect 0 for a match, 1 for a difference and 2
// for input or options it refuses. `output` is what it printed, followed by its errors.
struct outcome {
    int status;
    std::string output;
};

// googletest makes a new object of this class for each test, so each test has its own directory.
// The cases within one test share it and write their files over those of the case before.
class recording_diff : public testing::Test {
protected:
    void SetUp() override
    {
        // GLib puts random characters in place of the XXXXXX and returns an allocated path, which
        // TearDown() frees. When this fails the assertion below keeps the test's body from
        // running.
        dir_ = g_dir_make_tmp("recording-diff-XXXXXX", nullptr);
        ASSERT_NE(dir_, nullptr);
    }
    void TearDown() override
    {
        // The files go first, since a directory must be empty to be removed. A path is listed once
        // for each time it was written, so later removals of the same path find nothing; their
        // results are not looked at.
        for (const std::string &f : files_)
            g_unlink(f.c_str());
        g_rmdir(dir_);
        g_free(dir_);
    }

    std::string file(const std::string &name, const std::string &text)
    {
        const std::string path = std::string(dir_) + "/" + name;
        // The length is passed instead of -1, so that text holding a NUL byte is written whole;
        // the refusal test has such a recording. A file of the same name is replaced.
        EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                        nullptr));
        files_.push_back(path);
        return path;
    }

    // `text` with "DIR" for the directory of the files.
    std::string in_dir(std::string text) const
    {
        // Each pass replaces the first "DIR" left, until there is none: a report that names both
        // expected.rec and actual.rec holds two. The directory's name is not known until the test
        // runs, so the tables cannot spell it out.
        for (size_t at; (at = text.find("DIR")) != std::string::npos;)
            text.replace(at, 3, dir_);
        return text;
    }

    outcome diff(const std::string &expected, const std::string &actual,
                 std::vector<std::string> options = {})
    {
        // The file names are fixed, because the expected reports name expected.rec and actual.rec.
        std::vector<std::string> words{LEDSIM_PATH, "diff", file("expected.rec", expected),
                                       file("actual.rec", actual)};
        // The options come after the two files, in the order the case gives them, which lets a
        // case pass --only twice.
        words.insert(words.end(), options.begin(), options.end());
        const program_run ran = run_program(words);
        // Differences and refusals are looked for in one string, so a case need not say which of
        // the two streams carries its text.
        return outcome{ran.status, ran.out + ran.error};
    }

private:
    char *dir_ = nullptr;
    std::vector<std::string> files_;
};

TEST_F(recording_diff, compares_as_a_person_would)
{
    // One comparison and what it must give. The recordings are held by value, since most are put
    // together on the spot from the pieces above.
    struct diff_case {
        const char *what;
        std::string expected;
        std::string actual;
        std::vector<std::string> options;
        int status;
        // DIR in it stands for the test's directory. It is searched for as a substring, so it may
        // be the start of a line, or two lines with the exact indentation between them.
        const char *report; // a line the report must hold
    };
    // GOLDEN with power 80 ms late. Without options a change 40 ms off is accepted and this one is
    // not, so the two cases hold the default tolerance between those values; --tolerance 100 then
    // accepts it.
    const std::string late_power = HEADER + "180 power colour #ff0000\n" + BLINK + "end 6000\n";
    // Lit, then under default-on from 1 s, as a golden shows it and as a
    // sampler sees the kernel turn the LED off as the trigger changes.
    const std::string lit = HEADER + "100 status colour #ff0000\n";
    // The trigger line alone, with no colour after it: the LED stays red from 100 ms to the end,
    // and from 1 s on default-on is what keeps it lit.
    const std::string default_on = lit + "1000 status trigger default-on\nend 2000\n";
    // The dark starts at 1000 under no trigger, and trigger and colour come together `dark_ms`
    // later. With 30 the LED is relit at 1030, which the default tolerance forgives; with 80 the
    // report must show the dark span from 1.000 s to 1.080 s. With a tolerance of 0 even the 30 ms
    // count.
    const auto dark_before_default_on = [&lit](long long dark_ms) {
        const std::string on = std::to_string(1000 + dark_ms);
        return lit + "1000 status colour #000000\n" + on + " status trigger default-on\n" + on +
               " status colour #ff0000 kernel\nend 2000\n";
    };
    // Red, green from 1 s, as a golden shows it and as a sampler may see
    // the lamp's channels written one after another.
    const std::string red = HEADER + "100 status colour #ff0000\n";
    const std::string red_to_green = red + "1000 status colour #00ff00\nend 2000\n";
    // Red, then `colour` from 1000 for `ms`, then `then`. A passing colour is forgiven on the way
    // from red to green, but with red as `then` it is a flash the golden does not have, and must
    // be reported even at 20 ms.
    const auto through = [&red](const char *colour, long long ms, const char *then) {
        return red + "1000 status colour " + colour + "\n" + std::to_string(1000 + ms) +
               " status colour " + then + "\nend 2000\n";
    };
    // Lit under default-on from 1 s, then `removed` (the trigger).
    const auto trigger_removed = [](const std::string &removed) {
        return HEADER + "1000 status trigger default-on\n1000 status colour #ff0000 kernel\n" +
               removed + "end 4000\n";
    };
    // A colour every 200 ms, then red for a second.
    const std::string rapid = "1000 status colour #ff0000\n1200 status colour #00ff00\n"
                              "1400 status colour #0000ff\n1600 status colour #ffffff\n"
                              "1800 status colour #ffff00\n2000 status colour #ff0000\n"
                              "3000 status colour #000000\n";
    // An idle kernel's heartbeat for 10 s.
    const std::string heartbeat = HEADER + heartbeat_edges(0, 1260, 10000) + "end 10000\n";
    // A heartbeat's flashes, then the trigger removed at 3 s, lit.
    const std::string beats = HEADER + "100 status trigger heartbeat\n"
                                       "100 status colour #ff0000\n"
                                       "170 status colour #000000 kernel\n"
                                       "410 status colour #ff0000 kernel\n"
                                       "480 status colour #000000 kernel\n";
    const std::string beats_stopped = beats + "3000 status trigger none\n"
                                              "3000 status colour #ff0000\nend 4000\n";
    const auto flash_before_stop = [&beats](long long before_ms) {
        return beats + std::to_string(3000 - before_ms) +
               " status colour #ff0000 kernel\n"
               "3000 status trigger none\nend 4000\n";
    };
    // Many cases come in pairs: the same two recordings within the tolerance and with --tolerance
    // 0, where a lateness of 1 ms or another phase of the same blink already counts. The cases
    // with --tolerance 1000 and --period-tolerance 30 show that wide limits still catch a missing
    // colour or a heartbeat that stops.
    const std::vector<diff_case> cases = {
        {"identical", GOLDEN, GOLDEN, {}, 0, ""},
        {"identical, exactly", GOLDEN, GOLDEN, {"--tolerance", "0"}, 0, ""},
        {"a change 40 ms late, inside the tolerance",
         GOLDEN,
         HEADER + "140 power colour #ff0000\n" + BLINK + "end 6000\n",
         {},
         0,
         ""},
        {"a change 80 ms late, outside the tolerance",
         GOLDEN,
         late_power,
         {},
         1,
         "power: expected #ff0000 (red) from 0.100 s to the end (DIR/expected.rec:5)\n"
         "       shown    #ff0000 (red) from 0.180 s to the end (DIR/actual.rec:5)"},
        {"the same change within a wider tolerance",
         GOLDEN,
         late_power,
         {"--tolerance", "100"},
         0,
         ""},
        {"a change 1 ms late with tolerance 0",
         GOLDEN,
         HEADER + "101 power colour #ff0000\n" + BLINK + "end 6000\n",
         {"--tolerance", "0"},
         1,
         "shown    #ff0000 (red) from 0.101 s"},
        {"another colour",
         GOLDEN,
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {},
         1,
         "shown    #00ff00 (green) from 0.100 s to the end (DIR/actual.rec:5)"},
        {"an LED that never lit",
         GOLDEN,
         HEADER + BLINK + "end 6000\n",
         {},
         1,
         "shown    #000000 (off) from 0.000 s to the end (DIR/actual.rec)"},
        {"a steady span whose last change moved",
         HEADER + POWER_RED + "3000 power colour #000000\nend 6000\n",
         HEADER + POWER_RED + "3200 power colour #000000\nend 6000\n",
         {},
         1,
         "power: expected #000000 (off) from 3.000 s to the end (DIR/expected.rec:6)\n"
         "       shown    #000000 (off) from 3.200 s to the end (DIR/actual.rec:6)"},
        {"a blink of another period",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 400, 200, 6000) + "end 6000\n",
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 400 ms, 200 ms on from 0.200 s to the end "
         "(DIR/actual.rec:6)"},
        {"a blink of the same period with another time on",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 1000, 300, 6000) + "end 6000\n",
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 1000 ms, 300 ms on"},
        {"a blink in another colour",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 1000, 500, 6000, "timer", 0, "#ff0000") +
             "end 6000\n",
         {},
         1,
         "shown    timer blinking #ff0000 (red) every 1000 ms, 500 ms on"},
        {"a blink by another trigger that looks alike",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 1000, 500, 6000, "pattern") + "end 6000\n",
         {},
         1,
         "shown    pattern blinking #0000ff (blue) every 1000 ms, 500 ms on"},
        {"a blink of the same period in another phase",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 1000, 500, 6000, "timer", 350) + "end 6000\n",
         {},
         0,
         ""},
        {"a blink of the same period in another phase, exactly",
         GOLDEN,
         HEADER + POWER_RED + blink_edges(200, 1000, 500, 6000, "timer", 350) + "end 6000\n",
         {"--tolerance", "0"},
         1,
         "shown    timer blinking #0000ff (blue) every 1000 ms, 500 ms on from 0.200 s"},
        {"a difference on an LED left out",
         GOLDEN,
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {"--only", "status"},
         0,
         ""},
        {"a difference on an LED listed with another",
         GOLDEN,
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {"--only", "status,power"},
         1,
         "shown    #00ff00 (green) from 0.100 s to the end (DIR/actual.rec:5)"},
        {"a difference on an LED of a second --only",
         GOLDEN,
         HEADER + "100 power colour #00ff00\n" + BLINK + "end 6000\n",
         {"--only", "status", "--only", "power"},
         1,
         "shown    #00ff00 (green) from 0.100 s to the end (DIR/actual.rec:5)"},
        {"an LED listed that the recordings lack",
         GOLDEN,
         GOLDEN,
         {"--only", "status,nosuch"},
         2,
         "ledsim: DIR/expected.rec has no LED \"nosuch\""},
        {"a blink that stops after 6 s",
         TEN_SECONDS,
         STOPS,
         {},
         1,
         "status: expected nothing more: timer blinking #0000ff (blue) every 200 ms, 100 ms on "
         "from 0.000 s to the end (DIR/expected.rec:5)\n"
         "        shown    timer: #000000 (off) from 5.900 s to the end (DIR/actual.rec:65)"},
        {"a blink that stops after 6 s, exactly",
         TEN_SECONDS,
         STOPS,
         {"--tolerance", "0"},
         1,
         "shown    timer: #000000 (off) from 5.900 s to the end"},
        {"a blink that slows to 1 s after 6 s",
         TEN_SECONDS,
         SLOWS,
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 1000 ms, 500 ms on from 6.000 s to the end"},
        {"a blink that slows, exactly",
         TEN_SECONDS,
         SLOWS,
         {"--tolerance", "0"},
         1,
         "every 1000 ms, 500 ms on from 6.000 s"},
        {"a blink that dims after 6 s",
         TEN_SECONDS,
         DIMS,
         {},
         1,
         "shown    timer blinking #280000 every 200 ms, 100 ms on from 6.000 s to the end"},
        {"a blink that dims, exactly",
         TEN_SECONDS,
         DIMS,
         {"--tolerance", "0"},
         1,
         "timer blinking #280000 every 200 ms"},
        {"a blink every 8 ms against one every 56 ms",
         HEADER + blink_edges(0, 8, 4, 2000) + "end 2000\n",
         HEADER + blink_edges(0, 56, 28, 2000) + "end 2000\n",
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 56 ms, 28 ms on"},
        {"every 8 ms against every 56 ms, exactly",
         HEADER + blink_edges(0, 8, 4, 2000) + "end 2000\n",
         HEADER + blink_edges(0, 56, 28, 2000) + "end 2000\n",
         {"--tolerance", "0"},
         1,
         "every 56 ms, 28 ms on"},
        {"a 600 s run against one of 3.1 s",
         HEADER + POWER_RED + "end 600000\n",
         HEADER + POWER_RED + "end 3100\n",
         {},
         1,
         "end: expected the run to end at 600.000 s (DIR/expected.rec:6)\n"
         "     shown    its end at 3.100 s (DIR/actual.rec:6)"},
        {"a 600 s run against one of 3.1 s, exactly",
         HEADER + POWER_RED + "end 600000\n",
         HEADER + POWER_RED + "end 3100\n",
         {"--tolerance", "0"},
         1,
         "its end at 3.100 s"},
        {"a golden of the virtual clock, a run on the machine's",
         TEN_SECONDS,
         jittered(TEN_SECONDS, 7),
         {},
         0,
         ""},
        {"the machine's clock, a run that stops",
         TEN_SECONDS,
         jittered(STOPS, 7),
         {},
         1,
         "shown    timer: #000000 (off) from 5.9"},
        {"dark for less than the tolerance as a trigger starts",
         default_on,
         dark_before_default_on(30),
         {},
         0,
         ""},
        {"dark for longer than the tolerance as a trigger starts",
         default_on,
         dark_before_default_on(80),
         {},
         1,
         "status: expected default-on: #ff0000 (red) from 1.000 s to the end (DIR/expected.rec:6)\n"
         "        shown    #000000 (off) from 1.000 s to 1.080 s (DIR/actual.rec:6)"},
        {"dark as a trigger starts, exactly",
         default_on,
         dark_before_default_on(30),
         {"--tolerance", "0"},
         1,
         "shown    #000000 (off) from 1.000 s to 1.030 s"},
        {"red to green through off and yellow, for less than the tolerance",
         red_to_green,
         red + "1000 status colour #000000\n1010 status colour #ffff00\n"
               "1030 status colour #00ff00\nend 2000\n",
         {},
         0,
         ""},
        {"red to green through off, for longer than the tolerance",
         red_to_green,
         through("#000000", 80, "#00ff00"),
         {},
         1,
         "status: expected #00ff00 (green) from 1.000 s to the end (DIR/expected.rec:6)\n"
         "        shown    #000000 (off) from 1.000 s to 1.080 s (DIR/actual.rec:6)"},
        {"red to green through off, exactly",
         red_to_green,
         through("#000000", 20, "#00ff00"),
         {"--tolerance", "0"},
         1,
         "shown    #000000 (off) from 1.000 s to 1.020 s"},
        {"red, a flash of off shorter than the tolerance, red",
         red + "end 2000\n",
         through("#000000", 20, "#ff0000"),
         {},
         1,
         "shown    #000000 (off) from 1.000 s to 1.020 s"},
        {"red, a flash of off back to red, then green, all within a moment",
         red_to_green,
         red + "1000 status colour #000000\n1010 status colour #ff0000\n"
               "1030 status colour #00ff00\nend 2000\n",
         {},
         1,
         "shown    #000000 (off) from 1.000 s to 1.010 s"},
        {"a trigger's last edge less than the tolerance before it stops",
         beats_stopped,
         flash_before_stop(20),
         {},
         0,
         ""},
        {"a trigger's last edge longer than the tolerance before it stops",
         beats_stopped,
         flash_before_stop(80),
         {},
         1,
         "shown    heartbeat: #ff0000 (red) from 2.920 s to 3.000 s (DIR/actual.rec:10)"},
        {"a trigger's last edge before it stops, exactly",
         beats_stopped,
         flash_before_stop(20),
         {"--tolerance", "0"},
         1,
         "shown    heartbeat: #ff0000 (red) from 2.980 s to 3.000 s"},
        {"a heartbeat 20 ms faster a period, for 10 s",
         heartbeat,
         HEADER + heartbeat_edges(0, 1240, 10000) + "end 10000\n",
         {},
         0,
         ""},
        {"a heartbeat of a loaded device against an idle one's",
         heartbeat,
         HEADER + heartbeat_edges(0, 860, 10000) + "end 10000\n",
         {},
         1,
         "status: expected heartbeat flashing #ff0000 (red) twice every 1260 ms: 70 ms on, again "
         "315 ms after for 70 ms from 0.000 s to the end (DIR/expected.rec:5)\n"
         "        shown    heartbeat flashing #ff0000 (red) twice every 860 ms: 70 ms on, again "
         "215 ms after for 70 ms from 0.000 s to the end (DIR/actual.rec:5)"},
        {"a sampled heartbeat whose first flash, lit as the trigger was set, is seen 30 ms "
         "longer",
         heartbeat,
         [&heartbeat] {
             // A lambda called on the spot, so that the edited copy can be made inside the table.
             std::string late = heartbeat;
             // The newline in front ties the match to a whole line; without it the text would also
             // match the end of any longer time that ends in 70.
             const std::string first_off = "\n70 status colour #000000 kernel\n";
             // The fall moves from 70 to 100, still ahead of the second flash at 315, so the times
             // keep their order. heartbeat_edges() from 0 is sure to write the line looked for;
             // were it missing, replace() would throw.
             late.replace(late.find(first_off), first_off.size(),
                          "\n100 status colour #000000 kernel\n");
             return late;
         }(),
         {"--tolerance", "1000", "--period-tolerance", "30"},
         0,
         ""},
        {"a heartbeat after a moment dark, against none: named as it was taken in",
         HEADER + "100 status colour #00ff00\n1000 status colour #000000\n" +
             heartbeat_edges(1004, 1260, 4800) +
             "4800 status trigger none\n4800 status colour #ff0000\nend 6000\n",
         HEADER + "100 status colour #00ff00\n4800 status colour #ff0000\nend 6000\n",
         {},
         1,
         "status: expected heartbeat flashing #ff0000 (red) twice every 1260 ms: 70 ms on, again "
         "315 ms after for 70 ms from 1.000 s to 4.800 s (DIR/expected.rec:6)"},
        {"a heartbeat that stops after 6 s",
         heartbeat,
         HEADER + heartbeat_edges(0, 1260, 6000) + "end 10000\n",
         {},
         1,
         "shown    heartbeat: #000000 (off) from 5.425 s to the end"},
        {"a heartbeat 20 ms faster, exactly",
         heartbeat,
         HEADER + heartbeat_edges(0, 1240, 10000) + "end 10000\n",
         {"--tolerance", "0"},
         1,
         "twice every 1240 ms"},
        {"a golden with its service's writes, a run on the machine's clock",
         GOLDEN,
         jittered(GOLDEN, 7),
         {},
         0,
         ""},
        {"a change 80 ms early, outside the tolerance",
         GOLDEN,
         HEADER + "20 power colour #ff0000\n" + BLINK + "end 6000\n",
         {},
         1,
         "shown    #ff0000 (red) from 0.020 s to the end (DIR/actual.rec:5)"},
        {"a blink every 200 ms against one every 230 ms, 15 % slower",
         HEADER + blink_edges(0, 200, 100, 4000) + "end 4000\n",
         HEADER + blink_edges(0, 230, 100, 4000) + "end 4000\n",
         {},
         1,
         "shown    timer blinking #0000ff (blue) every 230 ms, 100 ms on"},
        {"dark for one sample where a trigger is removed",
         trigger_removed("2500 status trigger none\n2500 status colour #00ff00\n"),
         trigger_removed("2520 status trigger none\n2520 status colour #000000\n"
                         "2540 status colour #00ff00\n"),
         {"--tolerance", "1000"},
         0,
         ""},
        {"dark where a trigger is removed, then another colour",
         trigger_removed("2500 status trigger none\n2500 status colour #00ff00\n"),
         trigger_removed("2520 status trigger none\n2520 status colour #000000\n"
                         "2540 status colour #0000ff\n"),
         {"--tolerance", "1000"},
         1,
         "shown    #0000ff (blue) from 2.520 s to the end (DIR/actual.rec:7)"},
        {"a loaded heartbeat sampled at 50 Hz, its 70 ms flashes seen as 60 and 80 ms",
         heartbeat,
         sampled(HEADER + heartbeat_edges(0, 1170, 10000) + "end 10000\n", 50, 13),
         {"--tolerance", "1000", "--period-tolerance", "30"},
         0,
         ""},
        {"a sampled heartbeat that stops",
         heartbeat,
         sampled(HEADER + heartbeat_edges(0, 1250, 6000) + "end 10000\n", 50, 7),
         {"--tolerance", "1000", "--period-tolerance", "30"},
         1,
         "shown    heartbeat: #000000 (off) from 5.387 s to the end"},
        {"an in-between colour at an LED's first change",
         HEADER + "2000 status colour #ffffff\nend 4000\n",
         HEADER + "2020 status colour #0000ff\n2040 status colour #ffffff\nend 4000\n",
         {},
         0,
         ""},
        {"colours every 200 ms, one of them 60 ms late",
         HEADER + rapid + "end 4000\n",
         HEADER + "1000 status colour #ff0000\n1200 status colour #00ff00\n"
                  "1460 status colour #0000ff\n1600 status colour #ffffff\n"
                  "1800 status colour #ffff00\n2070 status colour #ff0000\n"
                  "3000 status colour #000000\nend 4000\n",
         {"--tolerance", "1000"},
         0,
         ""},
        {"colours every 200 ms, one left out",
         HEADER + rapid + "end 4000\n",
         HEADER + "1000 status colour #ff0000\n1200 status colour #00ff00\n"
                  "1600 status colour #ffffff\n1800 status colour #ffff00\n"
                  "2000 status colour #ff0000\n3000 status colour #000000\nend 4000\n",
         {"--tolerance", "1000"},
         1,
         "status: expected #0000ff (blue) from 1.400 s to 1.600 s (DIR/expected.rec:7)\n"
         "        shown    #ffffff (white) from 1.600 s to 1.800 s (DIR/actual.rec:7)"},
        {"red to green through 200 ms of off, against none",
         red + "1000 status colour #000000\n1200 status colour #00ff00\nend 2000\n",
         red_to_green,
         {"--tolerance", "1000"},
         1,
         "status: expected #000000 (off) from 1.000 s to 1.200 s (DIR/expected.rec:6)"},
    };
    // One test runs the whole table. The checks are EXPECT and not ASSERT, so a case that fails
    // does not hide those after it.
    for (const diff_case &c : cases) {
        // Adds the case's name to any failure below, which would otherwise show just the line in
        // this loop.
        SCOPED_TRACE(c.what);
        const outcome result = diff(c.expected, c.actual, c.options);
        EXPECT_EQ(result.status, c.status) << result.output;
        // The report is searched for within the output, so other lines the program prints do not
        // matter.
        EXPECT_NE(result.output.find(in_dir(c.report)), std::string::npos) << result.output;
    }
}

// The largest resident memory of "ledsim diff EXPECTED ACTUAL", in KiB,
// and whether they matched.
long peak_kib_of_diff(const std::string &expected, const std::string &actual, bool &matched)
{
    // Starts as a status that is no success, so a run that sets none does not count as a match.
    int status = -1;
    const long kib = peak_kib_of_run({LEDSIM_PATH, "diff", expected, actual}, status);
    // Callers check this beside the memory: a run that gave up early would use little and pass the
    // limit without having read the files.
    matched = status == 0;
    return kib;
}

// A recording of a header, 32 MiB of blank lines and an end line: the
// reader holds a line at a time, where it once held every line (32 to 67
// bytes of memory per byte read).
TEST_F(recording_diff, memory_stays_bounded_whatever_the_file_holds)
{
#ifdef __SANITIZE_ADDRESS__
    // GTEST_SKIP() returns from the test, so nothing below it runs in such a build.
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are no measure of ledsim's";
#endif
    const std::string expected = file("expected.rec", HEADER + POWER_RED + "end 6000\n");
    // 32 << 20 is 33,554,432 newlines. Blank lines are passed over by the reader, so this
    // recording still matches the short one; a line of spaces, by contrast, is refused in the test
    // further down.
    const std::string actual =
        file("blank.rec", HEADER + POWER_RED + std::string(size_t{32} << 20, '\n') + "end 6000\n");
    bool matched = false;
    // The limit of 32 * 1024 KiB is the size of the blank lines alone, so a reader that kept the
    // whole file in memory would exceed it.
    EXPECT_LT(peak_kib_of_diff(expected, actual, matched), 32 * 1024) << "KiB, for a 32 MiB file";
    EXPECT_TRUE(matched);
}

// Two recordings of 400,000 changes each (two LEDs blinking, one written
// every 30 ms, for 10 minutes), the second 7 ms late: the diff reads them
// in one pass and keeps a few spans an LED, where it once loaded both
// whole (50 MB for these).
TEST_F(recording_diff, memory_stays_bounded_on_a_long_diff)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are no measure of ledsim's";
#endif
    // Builds one recording with each change `late` ms after its time. The trigger line bears the
    // same time as the first change and is written before it, so the blink belongs to timer from
    // its start.
    const auto long_run = [](long long late) {
        std::string text = HEADER + "led network red/255 green/255 blue/255\n" +
                           std::to_string(late) + " status trigger timer\n";
        // Power steps through these at each multiple of 30 ms: red at 0, green at 30, blue at 60,
        // red again at 90. Its colours follow no on and off blink.
        const char *const colours[] = {"#ff0000", "#00ff00", "#0000ff"};
        long long at = 0;
        // `n` counts changes and `at` is the time. Three steps of 10 ms give three changes of
        // status and one of power, so 400,000 changes take `at` to 3,000,000.
        for (int n = 0; n < 400000; at += 10) {
            const std::string when = std::to_string(at + late);
            // Even steps light the LED and odd ones darken it: a blink every 20 ms, 10 ms on.
            text += when + " status colour " + (at / 10 % 2 ? "#000000" : "#0000ff") + " kernel\n";
            ++n;
            if (at % 30 == 0) {
                // Written after the change of status with the same time, so the times in the file
                // do not go back.
                text += when + " power colour " + colours[at / 30 % 3] + "\n";
                ++n;
            }
        }
        // The end does not move with `late`, so both runs end at the same time, a second after the
        // last step.
        return text + "end " + std::to_string(at + 1000) + "\n";
    };
    const std::string expected = file("expected.rec", long_run(0));
    const std::string actual = file("actual.rec", long_run(7));
    bool matched = false;
    // 16 MiB is less than the two files hold together, at roughly 14 MB each, so a diff that
    // loaded both whole could not stay below it.
    EXPECT_LT(peak_kib_of_diff(expected, actual, matched), 16 * 1024)
        << "KiB at most, for two files of 400,000 changes";
    // 7 ms lies within the default tolerance, so the two must match; a mismatch would mean the
    // diff may have stopped before the end.
    EXPECT_TRUE(matched);
}

TEST_F(recording_diff, refuses_what_is_no_recording_it_can_compare)
{
    // A recording the reader must refuse, and the line and words it must refuse it with. The
    // number that opens each message is the line at fault.
    struct bad_case {
        const char *what;
        std::string text;
        std::string message; // after "ledsim: DIR/actual.rec:"
    };
    const std::string SAMPLED = "ledsim-recording 2\nboard demo.ini\n";
    // The rule is the same for each bad rate; the cases add the rejected text in quotes where it
    // is checked.
    const std::string RATE_RULE =
        "\"sampled RATE\" wants RATE samples a second from 1 to 10000 in decimal digits";
    const std::string RATE_PLACE =
        "\"sampled RATE\" comes once, after the board line and before the led lines";
    // A missing end line is reported one past the last line: header and one change make five
    // lines, so the message says 6. A last line with no newline is reported at its own number, 5.
    const std::vector<bad_case> cases = {
        {"no end line", HEADER + POWER_RED, "6: truncated: no end line"},
        {"a last line cut off", HEADER + "100 power colo",
         "5: truncated: the last line has no end"},
        {"another format version", "ledsim-recording 3\nboard demo.ini\nend 0\n",
         "1: a recording of format version 3; this ledsim reads versions 1 and 2"},
        {"a rate in a recording of version 1", HEADER + "sampled 50\nend 0\n",
         "5: a sampled line in a recording of version 1; one that says its rate is of version 2"},
        {"a rate of no sample", SAMPLED + "sampled 0\nend 0\n", "3: " + RATE_RULE + ", not \"0\""},
        {"a rate past what sample takes", SAMPLED + "sampled 10001\nend 0\n",
         "3: " + RATE_RULE + ", not \"10001\""},
        {"a rate of a million", SAMPLED + "sampled 1000000\nend 0\n",
         "3: " + RATE_RULE + ", not \"1000000\""},
        {"a rate with a leading zero", SAMPLED + "sampled 05\nend 0\n",
         "3: " + RATE_RULE + ", not \"05\""},
        {"a negative rate", SAMPLED + "sampled -5\nend 0\n", "3: " + RATE_RULE + ", not \"-5\""},
        {"a rate with a sign", SAMPLED + "sampled +5\nend 0\n", "3: " + RATE_RULE + ", not \"+5\""},
        {"a rate with a unit", SAMPLED + "sampled 50 Hz\nend 0\n", "3: " + RATE_RULE},
        {"no rate", SAMPLED + "sampled\nend 0\n", "3: " + RATE_RULE},
        {"two rates", SAMPLED + "sampled 50\nsampled 50\nend 0\n", "4: " + RATE_PLACE},
        {"a rate after the led lines", SAMPLED + "led power red/1\nsampled 50\nend 0\n",
         "4: " + RATE_PLACE},
        {"a rate before the board", "ledsim-recording 2\nsampled 50\nboard demo.ini\nend 0\n",
         "2: " + RATE_PLACE},
        {"no recording at all", "[board]\ntriggers=timer\n", "1: not a ledsim recording"},
        {"an LED of no led line", HEADER + "100 mute colour #ff0000\nend 200\n",
         "5: LED mute has no led line"},
        {"a change after the end line",
         HEADER + "100 power colour #ff0000\nend 200\n300 power colour #000000\n",
         "7: a line after the end line"},
        {"a line of spaces", HEADER + "  \nend 200\n", "5: not a change"},
        {"an LED with two led lines", HEADER + "led power red/1\nend 200\n",
         "5: a second led line for power"},
        {"time that goes back",
         HEADER + "100 power colour #ff0000\n50 power colour #000000\nend 200\n",
         "6: the time goes back"},
        // A name of bytes a terminal acts on (its title set, here) never
        // reaches a report.
        {"an LED named with ESC", HEADER + "led a\x1b]0;T\a red/1\nend 200\n",
         "5: a control character, which no recording holds"},
        {"a trigger named with a NUL",
         HEADER + "100 power trigger a" + std::string(1, '\0') + "b\nend 200\n", "5: not text"},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        // GOLDEN is a good recording, so a refusal can come from the second file alone.
        const outcome result = diff(GOLDEN, c.text);
        EXPECT_EQ(result.status, 2) << result.output;
        // Searching from the slash on leaves out the directory, so in_dir() is not needed here.
        EXPECT_NE(result.output.find("/actual.rec:" + c.message), std::string::npos)
            << result.output;
    }
    // The rates `ledsim sample --rate` takes, from the least to the most.
    for (const char *rate : {"1", "10000"}) {
        SCOPED_TRACE(rate);
        // GOLDEN's content with a version 2 opening. The search for "led " passes over
        // "ledsim-recording", where an s follows, and lands on the first led line; what is cut off
        // is the version 1 line and the board line, which SAMPLED supplies.
        const std::string sampled = SAMPLED + "sampled " + rate + "\n" +
                                    HEADER.substr(HEADER.find("led ")) + POWER_RED + BLINK +
                                    "end 6000\n";
        // Any status but 2 will do: the point is that the rate is accepted, not whether a
        // recording said to be taken at that rate matches the golden.
        EXPECT_NE(diff(GOLDEN, sampled).status, 2) << sampled;
    }
    // This recording is well formed in itself, so the refusal must come from comparing the two
    // board lines. The message names the expected recording's board first.
    const outcome other_board =
        diff(GOLDEN, "ledsim-recording 1\nboard faulty.ini\nled power red/1\nend 10\n");
    EXPECT_EQ(other_board.status, 2);
    EXPECT_NE(
        other_board.output.find("are recordings of different boards (demo.ini and faulty.ini)"),
        std::string::npos)
        << other_board.output;
}

} // namespace
