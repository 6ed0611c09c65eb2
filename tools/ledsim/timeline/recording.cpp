// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/recording.h"

#include "common/input_file.h"
#include "common/text_escape.h"
#include "timeline/words.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <glib.h>
#include <unordered_map>

namespace {

// The first word of the first line: is_recording and read_version look for it, and recorder::open
// writes it.
constexpr const char *MAGIC = "ledsim-recording";
// Changes of one LED closer than this are one change (see recorder).
constexpr long long SAME_CHANGE_MS = 2;
// The recording's lines are gathered and written this many bytes at once.
constexpr size_t WRITE_SIZE = 64 * 1024;

const char *const CHANNELS[] = {"red", "green", "blue"};
const char *const NOT_A_CHANGE =
    "not a change (\"MS LED colour #RRGGBB [kernel]\" or \"MS LED trigger NAME\")";

// Fifteen digits at most, so that any value taken fits a long long without overflow. A sign, a
// space or an empty word is refused; leading zeros are not, so "0042" is 42.
bool parse_count(const std::string &word, long long &value)
{
    if (word.empty() || word.size() > 15 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = g_ascii_strtoll(word.c_str(), nullptr, 10);
    return true;
}

// What is wrong with a line "sampled RATE" (its words) in `r`, read so
// far, or "" with its rate set: once, after the board line and before the
// led lines of a recording of the sampled version, RATE in plain decimal
// digits, within the rates `ledsim sample` takes.
std::string read_sample_rate(const std::vector<std::string> &words, bool sampled_version,
                             recording &r)
{
    if (!sampled_version)
        return "a sampled line in a recording of version " + std::to_string(RECORDING_VERSION) +
               "; one that says its rate is of version " +
               std::to_string(SAMPLED_RECORDING_VERSION);
    // A rate of 0 stands for "not read yet": the lowest rate taken is 1, so a nonzero one means
    // that a sampled line has already come.
    if (r.board.empty() || !r.leds.empty() || r.sample_rate_hz)
        return "\"sampled RATE\" comes once, after the board line and before the led lines";
    const std::string rule = "\"sampled RATE\" wants RATE samples a second from " +
                             std::to_string(LOWEST_SAMPLE_RATE_HZ) + " to " +
                             std::to_string(HIGHEST_SAMPLE_RATE_HZ) + " in decimal digits";
    if (words.size() != 2)
        return rule;
    const std::string &rate = words[1];
    guint64 hz = 0;
    // A leading zero is refused on its own, since the number parser would take "050" as 50. The
    // message quotes at most 20 characters of the word, however long it is.
    if (rate[0] == '0' || rate.find_first_not_of("0123456789") != std::string::npos ||
        !g_ascii_string_to_unsigned(rate.c_str(), 10, LOWEST_SAMPLE_RATE_HZ, HIGHEST_SAMPLE_RATE_HZ,
                                    &hz, nullptr))
        return rule + ", not \"" + rate.substr(0, 20) + "\"";
    r.sample_rate_hz = static_cast<long long>(hz);
    return "";
}

bool parse_colour(const std::string &word, uint32_t &colour)
{
    // Lower-case digits only, as recorder::flush writes them: "#00ff00" is read as 0x00ff00, while
    // "#00FF00" is refused.
    if (word.size() != 7 || word[0] != '#' ||
        word.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return false;
    colour = static_cast<uint32_t>(g_ascii_strtoull(word.c_str() + 1, nullptr, 16));
    return true;
}

} // namespace

bool is_recording(const char *path)
{
    FILE *f = fopen(path, "re");
    if (!f)
        return false;
    // One byte longer than what is read and zeroed, so that the text is terminated for strcmp. A
    // file shorter than the word is no recording; the version after it is left to read_version.
    char start[sizeof "ledsim-recording"] = {};
    const bool recording =
        fread(start, 1, sizeof start - 1, f) == sizeof start - 1 && strcmp(start, MAGIC) == 0;
    fclose(f);
    return recording;
}

bool read_recording(const char *path, recording &r, std::string &problem)
{
    // The reader empties `r` when it is made, before the first change comes, so changes from an
    // earlier use of `r` do not stay.
    return read_recording(
        path, r, [&r](const recorded_change &c) { r.changes.push_back(c); }, problem);
}

bool read_recording(const char *path, recording &r,
                    const std::function<void(const recorded_change &)> &each, std::string &problem)
{
    recording_reader reader(path, r);
    recorded_change c;
    // `next` returns false both at a proper end and on a failure; only `problem` tells them apart.
    // Nothing in this loop clears it, so callers pass it in empty.
    while (reader.next(c, problem))
        each(c);
    return problem.empty();
}

// `r` is kept by reference and filled while reading, so it must outlive the reader.
recording_reader::recording_reader(const char *path, recording &r)
    : lines_(std::make_unique<input_lines>(path)), r_(r)
{
    r_ = recording{};
    r_.path = path;
    // Matches the "none" that a fresh recording has as its first trigger, so a "trigger none" line
    // gets index 0 and adds no name.
    trigger_index_.emplace("none", 0);
}

// Defined here, where input_lines is complete: the header only declares it, and unique_ptr cannot
// delete an incomplete type.
recording_reader::~recording_reader() = default;

// Returns false in every case, so that callers can return its result directly. With failed_ set,
// `header` and `next` read no further.
bool recording_reader::fail(size_t number, const std::string &what, std::string &problem)
{
    problem = escaped(r_.path) + ":" + std::to_string(number) + ": " + what;
    failed_ = true;
    return false;
}

// The description is known to be over only when a change has been read, so that change is kept in
// next_ for `next` to hand out first. A second call reads nothing more. A recording without
// changes is read through its end line and still gives true.
bool recording_reader::header(std::string &problem)
{
    if (!has_next_ && !ended_ && !failed_)
        has_next_ = read_change(next_, problem);
    return !failed_;
}

bool recording_reader::next(recorded_change &c, std::string &problem)
{
    if (has_next_) {
        c = next_;
        has_next_ = false;
        return true;
    }
    // Past the end or a failure the file is not touched again, so further calls just keep
    // returning false.
    return !ended_ && !failed_ && read_change(c, problem);
}

// "ledsim-recording VERSION", the first line.
bool recording_reader::read_version(const std::string &line, std::string &problem)
{
    const auto words = words_of(line);
    if (words.size() != 2 || words[0] != MAGIC)
        return fail(1,
                    std::string("not a ledsim recording (it starts with \"") + MAGIC + " " +
                        std::to_string(RECORDING_VERSION) + "\")",
                    problem);
    // Compared as text, not as numbers: "01" is not version 1.
    if (words[1] != std::to_string(RECORDING_VERSION) &&
        words[1] != std::to_string(SAMPLED_RECORDING_VERSION))
        return fail(1,
                    "a recording of format version " + words[1].substr(0, 20) +
                        "; this ledsim reads versions " + std::to_string(RECORDING_VERSION) +
                        " and " + std::to_string(SAMPLED_RECORDING_VERSION),
                    problem);
    // Allows a sampled line but does not demand one: a version 2 file without it is read with its
    // rate left at 0.
    sampled_version_ = words[1] == std::to_string(SAMPLED_RECORDING_VERSION);
    return true;
}

// The lines around the changes: board, sampled, led and end. `taken` says
// whether the line is one of them.
bool recording_reader::read_description(const std::vector<std::string> &words, size_t number,
                                        bool &taken, std::string &problem)
{
    recording &r = r_;
    taken = true;
    long long at = 0;
    // A line with a known first word but in the wrong place, such as a second board line or a led
    // line after the first change, matches no branch here. It is then read as a change and
    // reported there.
    if (words[0] == "board" && words.size() == 2 && r.board.empty() && r.leds.empty()) {
        r.board = words[1];
    } else if (words[0] == "sampled") {
        const std::string wrong = read_sample_rate(words, sampled_version_, r);
        if (!wrong.empty())
            return fail(number, wrong, problem);
    } else if (words[0] == "led" && words.size() >= 3 && !r.board.empty() && !any_change_) {
        // The index is the number of LEDs so far, taken before the name is added below, so it is
        // the name's place in r.leds. An emplace that adds nothing means the name was there
        // already.
        if (!led_index_.emplace(words[1], static_cast<uint32_t>(r.leds.size())).second)
            return fail(number, "a second led line for " + words[1].substr(0, 64), problem);
        r.leds.push_back(words[1]);
        std::string channels;
        // Puts the words back together with single spaces, whatever stood between them in the
        // file: "red/255 green/255 blue/255".
        for (size_t w = 2; w < words.size(); ++w)
            channels += (w > 2 ? " " : "") + words[w];
        r.led_channels.push_back(channels);
    } else if (words[0] == "end" && words.size() == 2 && parse_count(words[1], at)) {
        // An end at the very time of the last change is fine; only an earlier one is refused.
        if (at < last_ms_)
            return fail(number, "the end comes before the last change", problem);
        r.end_ms = at;
        r.end_line = static_cast<int>(number);
        // Reading goes on after this, so that read_change can refuse a line that follows the end.
        ended_ = true;
    } else {
        taken = false;
    }
    return true;
}

// "MS LED colour #RRGGBB [kernel]" or "MS LED trigger NAME".
bool recording_reader::read_one_change(const std::vector<std::string> &words, size_t number,
                                       recorded_change &c, std::string &problem)
{
    if (r_.board.empty())
        return fail(number, "expected \"board NAME\" before the changes", problem);
    // The caller hands in the same object again and again: without the reset, a colour change
    // after a trigger change would still have is_trigger set.
    c = recorded_change{};
    c.line = static_cast<int>(number);
    // The count is checked first, as words[2] and words[3] are read below without another check.
    if (words.size() < 4 || !parse_count(words[0], c.at_ms))
        return fail(number, NOT_A_CHANGE, problem);
    const auto led = led_index_.find(words[1]);
    if (led == led_index_.end())
        return fail(number, "LED " + words[1].substr(0, 64) + " has no led line", problem);
    c.led = led->second;
    // Only a colour may be followed by "kernel". A trigger line with a fifth word falls through to
    // the error.
    if (words[2] == "colour" && parse_colour(words[3], c.colour) &&
        (words.size() == 4 || (words.size() == 5 && words[4] == "kernel"))) {
        c.by_kernel = words.size() == 5;
    } else if (words[2] == "trigger" && words.size() == 4) {
        c.is_trigger = true;
        // Triggers are numbered by first use within this file. With "none" at 0, a first "timer"
        // gets 1 and each later "timer" finds 1 again, so an index means something only with this
        // recording's own names.
        const auto [found, added] =
            trigger_index_.emplace(words[3], static_cast<uint32_t>(r_.triggers.size()));
        if (added)
            r_.triggers.push_back(words[3]);
        c.trigger = found->second;
    } else {
        return fail(number, NOT_A_CHANGE, problem);
    }
    // Equal times are allowed: one moment may give several lines, as a trigger and its colour both
    // at 120.
    if (c.at_ms < last_ms_)
        return fail(number, "the time goes back", problem);
    // From here on read_description takes no more led lines, and an end line is measured against
    // last_ms_.
    any_change_ = true;
    last_ms_ = c.at_ms;
    return true;
}

// Takes in description lines until a change turns up, and returns true for that change alone. At
// the end of the file it returns false, with `problem` empty only if the end line was seen.
bool recording_reader::read_change(recorded_change &c, std::string &problem)
{
    std::string line;
    while (lines_->next(line, problem)) {
        const size_t number = lines_->number();
        // Looked at before the line is parsed: "end 2000" cut off after "end 20" would otherwise
        // read as a valid end.
        if (lines_->unterminated())
            return fail(number, "truncated: the last line has no end", problem);
        if (number == 1) {
            if (!read_version(line, problem))
                return false;
            continue;
        }
        // Skipped ahead of the check for the end line, so blank lines and comments may follow the
        // end. The first line was handled above and cannot be a comment.
        if (line.empty() || line[0] == '#')
            continue;
        // The length is passed, so a zero byte within the line makes it invalid too instead of
        // ending the check early.
        if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr))
            return fail(number, "not text", problem);
        // Names come from boards, which hold none: a terminal would act on it.
        if (std::any_of(line.begin(), line.end(),
                        [](char ch) { return g_ascii_iscntrl(ch) && ch != '\t'; }))
            return fail(number, "a control character, which no recording holds", problem);
        if (ended_)
            return fail(number, "a line after the end line", problem);
        const auto words = words_of(line);
        // A line of nothing but blanks is not empty above yet may have no words, and
        // read_description reads words[0] without looking.
        if (words.empty())
            return fail(number, NOT_A_CHANGE, problem);
        bool described = false;
        if (!read_description(words, number, described, problem))
            return false;
        if (!described)
            return read_one_change(words, number, c, problem);
    }
    // A failure to read the file has its text in `problem` already and is passed on as it stands.
    // Otherwise the file is at its end, and what remains is whether it was complete.
    failed_ = !problem.empty();
    if (failed_)
        return false;
    if (lines_->number() == 0)
        return fail(1, "empty, not a ledsim recording", problem);
    // Names the line after the last one, where the end line was due.
    if (!ended_)
        return fail(lines_->number() + 1, "truncated: no end line", problem);
    return false;
}

recorder::recorder(std::string board_name, const std::vector<std::string> &leds,
                   const std::vector<unsigned long> &maxima)
    : board_name_(std::move(board_name)), leds_(leds), lamps_(lamps_of(leds)), levels_(leds.size()),
      triggers_(leds.size()), pending_(lamps_.size())
{
    // `maxima` needs an entry for every LED, in the same order; its size is not checked.
    for (size_t i = 0; i < leds.size(); ++i)
        levels_[i].max = maxima[i];
    lamp_of_led_.resize(leds.size());
    for (size_t i = 0; i < lamps_.size(); ++i) {
        // Turns the lamps' lists of LEDs round, so that `shows` gets from a kernel LED to its lamp
        // without a search. A negative entry is a channel without an LED.
        for (const int led : lamps_[i].led) {
            if (led >= 0)
                lamp_of_led_[static_cast<size_t>(led)] = i;
        }
    }
}

void recorder::put_line(const std::string &text)
{
    lines_.add(text);
    lines_.add('\n');
}

void recorder::put_change(long long at_ms, const lamp &l, std::string_view change, bool by_kernel)
{
    lines_.add_number(at_ms);
    lines_.add(' ');
    lines_.add(l.name);
    lines_.add(' ');
    lines_.add(change);
    lines_.add(by_kernel ? " kernel\n" : "\n");
    // Written in large pieces: nobody reads the file before it is published.
    if (out_ && lines_.size() >= WRITE_SIZE)
        lines_.write_to(out_);
}

const output_file &recorder::file() const
{
    return file_;
}

bool recorder::publish(std::string &problem)
{
    return file_.publish(problem);
}

bool recorder::open(const std::string &path, std::string &problem)
{
    if (!file_.open(path, problem))
        return false;
    // Left null until a file is open; without one, lines only gather in memory and `finish` has
    // nothing to write.
    out_ = file_.stream();
    // The header depends on the rate, which is why sampled_at must come before `open`.
    const int version = sampled_hz_ ? SAMPLED_RECORDING_VERSION : RECORDING_VERSION;
    put_line(std::string(MAGIC) + " " + std::to_string(version));
    put_line("board " + board_name_);
    if (sampled_hz_)
        put_line("sampled " + std::to_string(sampled_hz_));
    for (const lamp &l : lamps_) {
        std::string line = "led " + l.name;
        for (size_t c = 0; c < CHANNEL_MAX; ++c) {
            // A single lamp gets one entry, called "white", from its first channel: "led status
            // white/255". Other lamps get an entry for each channel that has an LED.
            if (l.led[c] < 0 || (l.single && c > 0))
                continue;
            const auto index = static_cast<size_t>(l.led[c]);
            line += std::string(" ") + (l.single ? "white" : CHANNELS[c]) + "/" +
                    std::to_string(levels_[index].max);
        }
        put_line(line);
    }
    return true;
}

// Writes what a lamp's gathered changes came to: at most a trigger line and then a colour line,
// both at the time the first of them came. The caller has taken the lamp off waiting_ before.
void recorder::flush(size_t lamp_index)
{
    pending_change &p = pending_[lamp_index];
    if (!p.waiting)
        return;
    p.waiting = false;
    const lamp &l = lamps_[lamp_index];
    if (p.trigger_moved) {
        p.trigger_moved = false;
        // One word: the channels' triggers joined by "+".
        std::string trigger = lamp_triggers(l, triggers_);
        // The reader splits lines into words and takes one word as the trigger, so "timer,
        // heartbeat" is written "timer+heartbeat". The loop ends because each pass removes a ", "
        // and adds none.
        for (size_t comma; (comma = trigger.find(", ")) != std::string::npos;)
            trigger.replace(comma, 2, "+");
        // A trigger that was changed and set back within the same few milliseconds leaves no line.
        if (trigger != p.written_trigger) {
            // No trigger is written as "none", and never with "kernel", which read_one_change
            // would refuse on a trigger line.
            put_change(p.at_ms, l, "trigger " + (trigger.empty() ? "none" : trigger), false);
            p.written_trigger = trigger;
        }
    }
    // Worked out from the levels as they are now, so all channels written since the change began
    // are in it. A lamp that is dark from the start gets no line, as written_colour starts at 0.
    const uint32_t colour = colour_value(lamp_colour(l, levels_));
    if (colour != p.written_colour) {
        char text[] = "colour #rrggbb";
        // Filled from the right: the lowest four bits go to text[13], the last digit, and the
        // highest to text[8], just after the '#'.
        for (size_t digit = 0; digit < 6; ++digit)
            text[13 - digit] = "0123456789abcdef"[(colour >> (4 * digit)) & 0xf];
        put_change(p.at_ms, l, text, p.by_kernel);
        p.written_colour = colour;
    }
}

// A change begun at 100 ms is held while the time is 100 or 101 and written once 102 is reached.
void recorder::flush_older_than(long long at_ms)
{
    // The oldest first, so that the file stays in time order.
    while (!waiting_.empty() && waiting_.top().first + SAME_CHANGE_MS <= at_ms) {
        // Copied before the pop, which destroys the entry that top() refers to.
        const size_t oldest = waiting_.top().second;
        waiting_.pop();
        flush(oldest);
    }
}

void recorder::shows(long long at_us, size_t led, unsigned long brightness,
                     const std::string &trigger, bool by_kernel)
{
    const long long at_ms = at_us / 1000;
    // Must come before the level is changed below: `flush` reads the current levels, so an older
    // change would otherwise be written with the new brightness.
    flush_older_than(at_ms);
    levels_[led].brightness = brightness;
    const size_t lamp_index = lamp_of_led_[led];
    pending_change &p = pending_[lamp_index];
    if (triggers_[led] != trigger) {
        triggers_[led] = trigger;
        p.trigger_moved = true;
    }
    // The first change sets the time, and later ones do not prolong the wait. Since `waiting` is
    // set until the flush, a lamp is in waiting_ once at most.
    if (!p.waiting) {
        p.waiting = true;
        p.at_ms = at_ms;
        p.by_kernel = by_kernel;
        waiting_.emplace(at_ms, lamp_index);
    } else {
        // One write among the gathered changes is enough to make the whole a write; "kernel" is
        // kept only if they all were the kernel's.
        p.by_kernel = p.by_kernel && by_kernel;
    }
}

bool recorder::finish(long long at_us, std::string &problem)
{
    // Writes all that still waits, whatever its age, as no change may follow the end line.
    flush_older_than(LLONG_MAX);
    put_line("end " + std::to_string(at_us / 1000));
    if (out_)
        lines_.write_to(out_);
    return !out_ || file_.flush(problem);
}
