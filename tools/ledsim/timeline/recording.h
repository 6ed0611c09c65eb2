// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"
#include "common/output_file.h"
#include "timeline/line_buffer.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A recording: what every logical LED of a board showed while one command
// ran, one change a line, so that a golden copy reads and diffs well in a
// code review (docs/recordings.md):
//   ledsim-recording 1
//   board demo.ini
//   led power red/255 green/255 blue/255
//   0 power colour #00ff00
//   120 status trigger timer
//   120 status colour #0000ff kernel
//   end 2000
// Times are milliseconds since the command started.

// Version 2 may say, after its board, the rate it was sampled at
// ("sampled 50"); a recording without that line is of version 1.
constexpr int RECORDING_VERSION = 1;
constexpr int SAMPLED_RECORDING_VERSION = 2;
// The rates, in samples a second, a sampled recording may say: those
// `ledsim sample --rate` takes.
constexpr long long LOWEST_SAMPLE_RATE_HZ = 1;
constexpr long long HIGHEST_SAMPLE_RATE_HZ = 10000;

// Small, as a recording may hold millions of them.
struct recorded_change {
    long long at_ms = 0;
    uint32_t led = 0;        // index into recording::leds
    uint32_t trigger = 0;    // index into recording::triggers, for a trigger change
    uint32_t colour = 0;     // 0xRRGGBB, for a colour change
    bool is_trigger = false; // else a colour
    bool by_kernel = false;  // a trigger's edge, not a write
    int line = 0;
};

struct recording {
    std::string path;
    std::string board;
    long long sample_rate_hz = 0;              // 0: not sampled, made on the board
    std::vector<std::string> leds;             // logical LED names, in board order
    std::vector<std::string> led_channels;     // each LED's "red/255 green/255 blue/255"
    std::vector<std::string> triggers{"none"}; // the names the changes use, "none" first
    std::vector<recorded_change> changes;      // in time order
    long long end_ms = 0;
    int end_line = 0;
};

// Whether the file begins as a recording does (of any version).
bool is_recording(const char *path);

// On a file that is no complete recording of this version, returns false
// with `problem` as "FILE:LINE: what is wrong". Reads line by line: memory
// grows with the changes only, time with the file's size.
bool read_recording(const char *path, recording &r, std::string &problem);
// The same, each change given to `each` as it is read instead of kept in
// `r.changes`: memory grows with the LEDs and triggers only.
bool read_recording(const char *path, recording &r,
                    const std::function<void(const recorded_change &)> &each, std::string &problem);

class input_lines;

// Reads a recording a change at a time, into `r` (all but its changes):
// memory grows with the LEDs and triggers only. `header` reads up to the
// first change; `next` gives each change in turn, false at the end, with
// `problem` ("FILE:LINE: what is wrong") on a file that is no complete
// recording of this version, where `r` then holds its end.
class recording_reader {
public:
    recording_reader(const char *path, recording &r);
    ~recording_reader();
    recording_reader(const recording_reader &) = delete;
    recording_reader &operator=(const recording_reader &) = delete;

    bool header(std::string &problem);
    bool next(recorded_change &c, std::string &problem);

private:
    bool read_change(recorded_change &c, std::string &problem);
    bool read_version(const std::string &line, std::string &problem);
    bool read_description(const std::vector<std::string> &words, size_t number, bool &taken,
                          std::string &problem);
    bool read_one_change(const std::vector<std::string> &words, size_t number, recorded_change &c,
                         std::string &problem);
    bool fail(size_t number, const std::string &what, std::string &problem);

    std::unique_ptr<input_lines> lines_;
    recording &r_;
    std::unordered_map<std::string, uint32_t> led_index_, trigger_index_;
    bool sampled_version_ = false, any_change_ = false, ended_ = false, failed_ = false;
    long long last_ms_ = 0;
    recorded_change next_;
    bool has_next_ = false;
};

// Turns what each kernel LED shows into what each logical LED shows (its
// lamp, lamp.h) and writes it. Changes of one LED less than a few
// milliseconds apart are one change: the channels of a colour are written
// one after the other, and nobody sees the colours between. A change costs
// the same on any number of LEDs: it touches its own lamp and the head of
// the waiting changes.
class recorder {
public:
    // `leds`: the board's kernel LEDs ("power:red"), each with its maximum.
    recorder(std::string board_name, const std::vector<std::string> &leds,
             const std::vector<unsigned long> &maxima);

    // The recording is in its place once published: until then, the file
    // there is kept.
    bool open(const std::string &path, std::string &problem);
    // Before open: the recording is of samples taken `rate_hz` times a
    // second, and says so.
    void sampled_at(long long rate_hz)
    {
        sampled_hz_ = rate_hz;
    }
    const output_file &file() const;
    bool publish(std::string &problem);
    // What kernel LED `led` (an index into `leds`) shows from `at_us` on;
    // `trigger` empty for none.
    void shows(long long at_us, size_t led, unsigned long brightness, const std::string &trigger,
               bool by_kernel);
    // Writes the end line; false with `problem` if anything failed to write.
    bool finish(long long at_us, std::string &problem);

private:
    struct pending_change {
        bool waiting = false;
        long long at_ms = 0;
        bool by_kernel = false;
        bool trigger_moved = false; // a channel's trigger, since the last line
        uint32_t written_colour = 0;
        std::string written_trigger;
    };

    // A lamp's waiting change by its start, then the lamp's index: the
    // order the file takes.
    using waiting_lamp = std::pair<long long, size_t>;

    void flush_older_than(long long at_ms);
    void flush(size_t lamp_index);
    void put_line(const std::string &text);
    // "MS LAMP CHANGE [kernel]": the one place a change's line is made.
    void put_change(long long at_ms, const lamp &l, std::string_view change, bool by_kernel);

    std::string board_name_;
    long long sampled_hz_ = 0;
    std::vector<std::string> leds_;
    std::vector<lamp> lamps_;
    std::vector<size_t> lamp_of_led_; // each kernel LED's lamp
    std::vector<level> levels_;
    std::vector<std::string> triggers_;
    std::vector<pending_change> pending_; // by lamp
    std::priority_queue<waiting_lamp, std::vector<waiting_lamp>, std::greater<>> waiting_;
    output_file file_;
    FILE *out_ = nullptr;
    line_buffer lines_; // not yet written to out_
};
