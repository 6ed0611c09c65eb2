// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "recording.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <glib.h>
#include <sys/stat.h>

namespace {

// Writes what the LEDs showed to a text recording and reads one back with strict checks. The
// recorder groups channels into lamps when constructed, open writes the header, shows collects
// changes per lamp, and flush writes a lamp's triggers and mixed colour a moment later; finish
// writes what is left and the end line. read_recording expects the same order: magic and version,
// board, led lines, changes in time order, end. It stops at the first line that does not fit and
// names it in the problem.
constexpr const char *MAGIC = "ledsim-recording";
// Changes of one LED closer than this are one change (see recorder).
constexpr long long SAME_CHANGE_MS = 2;
// Far more than hours of blinking; a bigger file is no recording of ours.
constexpr off_t MAX_RECORDING_BYTES = 256 << 20;

const char *const CHANNELS[] = {"red", "green", "blue"};

// A run of blanks or tabs yields empty pieces, which are dropped, so columns may be padded.
std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    char **split = g_strsplit_set(line.c_str(), " \t", -1);
    for (char **w = split; *w; ++w) {
        if (**w)
            words.emplace_back(*w);
    }
    g_strfreev(split);
    return words;
}

// Takes plain digits only, without a sign. The limit of 15 digits keeps the value inside a long
// long, so the conversion cannot overflow.
bool parse_count(const std::string &word, long long &value)
{
    if (word.empty() || word.size() > 15 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = g_ascii_strtoll(word.c_str(), nullptr, 10);
    return true;
}

// Accepts just the form colour_text writes, a # and six lower-case digits, so #FF0000 is refused.
bool parse_colour(const std::string &word, uint32_t &colour)
{
    if (word.size() != 7 || word[0] != '#' ||
        word.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return false;
    colour = static_cast<uint32_t>(g_ascii_strtoull(word.c_str() + 1, nullptr, 16));
    return true;
}

std::string colour_text(uint32_t colour)
{
    char text[8];
    snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

// Reads the lines of the file, or says why it cannot.
bool read_lines(const char *path, std::vector<std::string> &lines, std::string &problem)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        problem = std::string(path) + ": " + strerror(errno);
        return false;
    }
    // Checked before the file is loaded, so that a pipe or a huge file is refused unread.
    if (!S_ISREG(st.st_mode) || st.st_size > MAX_RECORDING_BYTES) {
        problem = std::string(path) + ": not a recording (" +
                  (S_ISREG(st.st_mode) ? "too large" : "not a regular file") + ")";
        return false;
    }
    char *text = nullptr;
    gsize size = 0;
    GError *error = nullptr;
    if (!g_file_get_contents(path, &text, &size, &error)) {
        problem = std::string(path) + ": " + error->message;
        g_error_free(error);
        return false;
    }
    const std::string all(text, size);
    g_free(text);
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\n', start);
        if (end == std::string::npos) {
            // A last line without its newline was cut off while written.
            lines.push_back(all.substr(start));
            // The zero byte marks the cut line for read_recording, which reports it as truncated
            // even when its text would parse.
            lines.back() += '\0';
            break;
        }
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

} // namespace

// Fills r line by line and leaves it partly filled on failure, so its content counts only when
// true is returned. If the file cannot be read at all, r keeps its old content.
bool read_recording(const char *path, recording &r, std::string &problem)
{
    std::vector<std::string> lines;
    if (!read_lines(path, lines, problem))
        return false;
    r = recording{};
    r.path = path;
    bool ended = false;
    auto fail = [&](size_t index, const std::string &what) {
        problem = std::string(path) + ":" + std::to_string(index + 1) + ": " + what;
        return false;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (!line.empty() && line.back() == '\0')
            return fail(i, "truncated: the last line has no end");
        if (i == 0) {
            const auto words = words_of(line);
            if (words.size() != 2 || words[0] != MAGIC)
                return fail(i, std::string("not a ledsim recording (it starts with \"") + MAGIC +
                                   " " + std::to_string(RECORDING_VERSION) + "\")");
            if (words[1] != std::to_string(RECORDING_VERSION))
                return fail(i, "a recording of format version " + words[1].substr(0, 20) +
                                   "; this ledsim reads version " +
                                   std::to_string(RECORDING_VERSION));
            continue;
        }
        // Checked before the test for the end line, so blank lines and comments may also follow
        // it.
        if (line.empty() || line[0] == '#')
            continue;
        // Also refuses a zero byte inside a line, at which words_of would stop and lose the rest.
        if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr))
            return fail(i, "not text");
        if (ended)
            return fail(i, "a line after the end line");
        const auto words = words_of(line);
        // These conditions keep the header in order: one board line before any led line, and led
        // lines before the first change. A line out of order falls through to the checks below and
        // is refused there.
        if (words[0] == "board" && words.size() == 2 && r.board.empty() && r.leds.empty()) {
            r.board = words[1];
            continue;
        }
        if (words[0] == "led" && words.size() >= 3 && !r.board.empty() && r.changes.empty()) {
            r.leds.push_back(words[1]);
            std::string channels;
            for (size_t w = 2; w < words.size(); ++w)
                channels += (w > 2 ? " " : "") + words[w];
            r.led_channels.push_back(channels);
            continue;
        }
        long long at = 0;
        if (words[0] == "end" && words.size() == 2 && parse_count(words[1], at)) {
            if (!r.changes.empty() && at < r.changes.back().at_ms)
                return fail(i, "the end comes before the last change");
            r.end_ms = at;
            ended = true;
            continue;
        }
        if (r.board.empty())
            return fail(i, "expected \"board NAME\" before the changes");
        recorded_change c;
        c.line = static_cast<int>(i + 1);
        const bool timed = words.size() >= 4 && parse_count(words[0], c.at_ms);
        if (!timed)
            return fail(i, "not a change (\"MS LED colour #RRGGBB [kernel]\" or \"MS LED "
                           "trigger NAME\")");
        c.led = words[1];
        bool known = false;
        for (const std::string &led : r.leds)
            known = known || led == c.led;
        if (!known)
            return fail(i, "LED " + c.led.substr(0, 64) + " has no led line");
        if (words[2] == "colour" && parse_colour(words[3], c.colour) &&
            (words.size() == 4 || (words.size() == 5 && words[4] == "kernel"))) {
            c.by_kernel = words.size() == 5;
        } else if (words[2] == "trigger" && words.size() == 4) {
            c.is_trigger = true;
            c.trigger = words[3];
        } else {
            return fail(i, "not a change (\"MS LED colour #RRGGBB [kernel]\" or \"MS LED "
                           "trigger NAME\")");
        }
        // Equal times pass, as a lamp's trigger and colour lines share one.
        if (!r.changes.empty() && c.at_ms < r.changes.back().at_ms)
            return fail(i, "the time goes back");
        r.changes.push_back(c);
    }
    if (lines.empty())
        return fail(0, "empty, not a ledsim recording");
    if (!ended)
        return fail(lines.size(), "truncated: no end line");
    return true;
}

// Groups channels into lamps by the name before the last colon: a:red and a:green become lamp a
// with two channels. A name with another ending, or without a colon, is a white channel under its
// full name.
recorder::recorder(std::string board_name, const std::vector<recorded_channel> &channels)
    : board_name_(std::move(board_name))
{
    for (const recorded_channel &c : channels) {
        const size_t colon = c.name.rfind(':');
        std::string name = c.name, channel = "white";
        if (colon != std::string::npos) {
            for (const char *known : CHANNELS) {
                if (c.name.compare(colon + 1, std::string::npos, known) == 0) {
                    name = c.name.substr(0, colon);
                    channel = known;
                }
            }
        }
        lamp *l = nullptr;
        for (lamp &existing : lamps_) {
            if (existing.name == name)
                l = &existing;
        }
        if (!l) {
            lamps_.push_back(lamp{});
            l = &lamps_.back();
            l->name = name;
        }
        // The four lists run in parallel: one index means the same channel in each.
        l->channel_names.push_back(channel);
        // This is the divisor in mixed_colour, so a maximum of 0 becomes 1.
        l->maxima.push_back(c.max_brightness ? c.max_brightness : 1);
        l->values.push_back(0);
        l->triggers.push_back("none");
    }
}

// Closes the file if finish was not called; without an end line, read_recording then calls it
// truncated.
recorder::~recorder()
{
    if (out_)
        fclose(out_);
}

// Does nothing while no file is open, and remembers a failed write, so callers carry on and finish
// reports it.
void recorder::put_line(const std::string &text)
{
    if (out_ && fprintf(out_, "%s\n", text.c_str()) < 0)
        failed_ = true;
}

bool recorder::open(const std::string &path, std::string &problem)
{
    out_ = fopen(path.c_str(), "we");
    if (!out_) {
        problem = "cannot write the recording " + path + ": " + strerror(errno);
        return false;
    }
    path_ = path;
    put_line(std::string(MAGIC) + " " + std::to_string(RECORDING_VERSION));
    put_line("board " + board_name_);
    for (const lamp &l : lamps_) {
        std::string line = "led " + l.name;
        for (size_t c = 0; c < l.channel_names.size(); ++c)
            line += " " + l.channel_names[c] + "/" + std::to_string(l.maxima[c]);
        put_line(line);
    }
    return true;
}

namespace {

// Scales each channel to 0..255 and packs them as red, green, blue: a white lamp at 50 of 100
// gives 50 * 255 / 100 = 127, thus #7f7f7f. The values must not exceed their maxima, or one colour
// runs into the next.
uint32_t mixed_colour(const std::vector<std::string> &names,
                      const std::vector<unsigned long> &maxima,
                      const std::vector<unsigned long> &values)
{
    unsigned long red = 0, green = 0, blue = 0;
    for (size_t c = 0; c < names.size(); ++c) {
        const unsigned long scaled = values[c] * 255 / maxima[c];
        if (names[c] == "red" || names[c] == "white")
            red = scaled;
        if (names[c] == "green" || names[c] == "white")
            green = scaled;
        if (names[c] == "blue" || names[c] == "white")
            blue = scaled;
    }
    return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

// The triggers of a lamp's channels, "none" when none has one.
std::string lamp_trigger(const std::vector<std::string> &triggers)
{
    std::string joined;
    for (const std::string &t : triggers) {
        if (t != "none" && joined.find(t) == std::string::npos)
            joined += (joined.empty() ? "" : "+") + t;
    }
    return joined.empty() ? "none" : joined;
}

} // namespace

// Writes a lamp's collected change under the time it began, and only what differs from the last
// lines written. A value that changed and went back in the meantime leaves no line.
void recorder::flush(lamp &l)
{
    if (!l.pending)
        return;
    l.pending = false;
    const std::string at = std::to_string(l.pending_ms) + " " + l.name;
    const std::string trigger = lamp_trigger(l.triggers);
    if (trigger != l.written_trigger) {
        put_line(at + " trigger " + trigger);
        l.written_trigger = trigger;
    }
    const uint32_t colour = mixed_colour(l.channel_names, l.maxima, l.values);
    if (colour != l.written_colour) {
        put_line(at + " colour " + colour_text(colour) + (l.pending_by_kernel ? " kernel" : ""));
        l.written_colour = colour;
    }
}

void recorder::flush_older_than(long long at_ms)
{
    // The oldest first, so that the file stays in time order.
    for (;;) {
        lamp *oldest = nullptr;
        for (lamp &l : lamps_) {
            // A change begun at 100 ms is still held at 101 and written at 102.
            if (l.pending && l.pending_ms + SAME_CHANGE_MS <= at_ms &&
                (!oldest || l.pending_ms < oldest->pending_ms))
                oldest = &l;
        }
        if (!oldest)
            return;
        flush(*oldest);
    }
}

// Stores the new value in the channel's lamp and leaves the writing to flush. Red, green and blue
// set at 100, 100 and 101 ms thus become one colour line at 100. Calls must come in time order; a
// channel that no lamp has is ignored.
void recorder::shows(long long at_us, const std::string &channel, unsigned long brightness,
                     const std::string &trigger, bool by_kernel)
{
    const long long at_ms = at_us / 1000;
    // Must come before the new value is stored, since flush mixes the values the lamp holds at
    // that moment.
    flush_older_than(at_ms);
    for (lamp &l : lamps_) {
        for (size_t c = 0; c < l.channel_names.size(); ++c) {
            const std::string full =
                l.channel_names[c] == "white" ? l.name : l.name + ":" + l.channel_names[c];
            if (full != channel)
                continue;
            l.values[c] = brightness;
            l.triggers[c] = trigger.empty() ? "none" : trigger;
            if (!l.pending) {
                l.pending = true;
                l.pending_ms = at_ms;
                l.pending_by_kernel = by_kernel;
            } else {
                // The kernel mark stays only if every change merged into this one came from the
                // kernel.
                l.pending_by_kernel = l.pending_by_kernel && by_kernel;
            }
            return;
        }
    }
}

bool recorder::finish(long long at_us, std::string &problem)
{
    // The largest time makes every held change old enough, so all are written before the end line.
    flush_older_than(LLONG_MAX);
    put_line("end " + std::to_string(at_us / 1000));
    // Buffered lines may be written out only now, so a full disk can first show here.
    if (out_ && fclose(out_) != 0)
        failed_ = true;
    // Keeps the destructor from closing the file a second time.
    out_ = nullptr;
    if (failed_)
        problem = "cannot write the recording " + path_ + ": " + strerror(errno);
    return !failed_;
}
