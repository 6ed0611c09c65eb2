// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/trace_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <glib.h>

namespace {

// Gathered lines are written out once they fill this much.
constexpr size_t MOST_GATHERED = 64 * 1024;

// C escapes for anything but printable ASCII, NUL bytes included.
void add_escaped(line_buffer &to, std::string_view bytes)
{
    for (const char c : bytes) {
        if (c == '\n') {
            to.add("\\n");
        } else if (c == '"' || c == '\\') {
            to.add('\\');
            to.add(c);
        } else if (g_ascii_isprint(c)) {
            to.add(c);
        } else {
            // Unsigned, so that bytes from 128 up shift without a sign. Byte 195 gives the digits
            // 3, 0 and 3, written as \303; always three digits, so that a digit following it is
            // not taken as part of the escape.
            const auto byte = static_cast<unsigned char>(c);
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                  static_cast<char>('0' + ((byte >> 3) & 7)),
                                  static_cast<char>('0' + (byte & 7))};
            to.add(std::string_view(octal, sizeof octal));
        }
    }
}

// `trace_reader.cpp` accepts just these words as a cause, so a new one must be added to its CAUSES
// too.
std::string_view cause_name(change_cause cause)
{
    switch (cause) {
    case change_cause::board:
        return "board";
    case change_cause::write:
        return "write";
    case change_cause::kernel:
        return "kernel";
    }
    return "";
}

} // namespace

bool trace::open(const std::string &path, std::string &problem)
{
    path_ = path == "-" ? "standard error" : path;
    // `out_` stays null, which makes `write`, `event` and `shows` return at once.
    if (path.empty())
        return true;
    if (path == "-") {
        out_ = stderr;
    } else {
        if (!file_.open(path, problem))
            return false;
        out_ = file_.stream();
    }
    lines_.add(TRACE_HEADER);
    lines_.add('\n');
    flush();
    return true;
}

const output_file *trace::file() const
{
    return file_.is_open() ? &file_ : nullptr;
}

bool trace::publish(std::string &problem)
{
    // Gathered lines must be in the file before it takes its place. Standard error and an empty
    // path have nothing to publish and succeed; lines lost earlier are told by `failed`, not here.
    flush();
    return !file_.is_open() || file_.publish(problem);
}

// The first lines that cannot be written are reported while the command
// still runs, and dropped.
void trace::flush()
{
    // `failed_` is tested last: later lines are still tried after a failure, but the message is
    // printed once.
    if (!out_ || lines_.size() == 0 || lines_.write_to(out_) || failed_)
        return;
    failed_ = true;
    fprintf(stderr, "ledsim: cannot write the trace %s: %s\n", path_.c_str(), strerror(errno));
}

bool trace::failed()
{
    // Lines still gathered could fail too, so they are written before answering.
    flush();
    return failed_;
}

// A line's time: the board's seconds, to the microsecond.
void trace::stamp(line_buffer &to, usec at)
{
    to.add_number(at / G_USEC_PER_SEC);
    to.add('.');
    // The padding keeps the decimals' place: 12,000,250 becomes "12.000250", where a bare 250
    // would read as a quarter of a second.
    to.add_padded(static_cast<unsigned long long>(at % G_USEC_PER_SEC), 6);
    to.add(' ');
}

void trace::write(usec at, const std::string &led, const char *attribute, std::string_view bytes,
                  int result)
{
    if (!out_)
        return;
    stamp(lines_, at);
    lines_.add("write ");
    lines_.add(led);
    lines_.add('/');
    lines_.add(attribute);
    lines_.add(" \"");
    add_escaped(lines_, bytes);
    lines_.add("\" = ");
    // A negative result is a negated errno: -EINVAL is written as "-1 EINVAL".
    if (result >= 0) {
        lines_.add_number(result);
    } else {
        lines_.add("-1 ");
        lines_.add(strerrorname_np(-result));
    }
    lines_.add('\n');
    // These lines were held back by `shows` and carry their own times. Clearing them keeps the
    // next write from repeating them.
    lines_.add(shown_by_write_.text());
    shown_by_write_.clear();
    flush();
}

void trace::event(usec at, const std::string &text)
{
    if (!out_)
        return;
    stamp(lines_, at);
    lines_.add(text);
    lines_.add('\n');
    flush();
}

void trace::shows(usec at, size_t index, const sim_led &led, change_cause cause)
{
    if (!out_)
        return;
    // Grown before the reference below is taken, since a resize may move the elements.
    if (index >= shown_.size())
        shown_.resize(index + 1);
    std::optional<shown> &last = shown_[index];
    // Only brightness and trigger count as a change; a different cause alone writes nothing. An
    // LED's first call finds no entry and so always gives a line.
    if (last && last->brightness == led.brightness && last->trigger == led.trigger)
        return;
    if (!last)
        last.emplace();
    last->brightness = led.brightness;
    last->trigger = led.trigger;
    // A write is told as it happens, before the write line is: what it
    // showed follows that line.
    line_buffer &to = cause == change_cause::write ? shown_by_write_ : lines_;
    stamp(to, at);
    to.add("shows ");
    to.add(led.name);
    to.add(' ');
    to.add_number(led.brightness);
    to.add('/');
    to.add_number(led.max_brightness);
    to.add(' ');
    to.add(led.trigger.empty() ? std::string_view("none") : std::string_view(led.trigger));
    to.add(" by ");
    to.add(cause_name(cause));
    to.add('\n');
    // Bounds the memory between flushes. Lines held for a write are not in `lines_`, so flushing
    // here cannot put them ahead of it.
    if (lines_.size() >= MOST_GATHERED)
        flush();
}
