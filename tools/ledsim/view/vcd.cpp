// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/vcd.h"

#include "common/lamp.h"
#include "common/output_file.h"
#include "timeline/recording.h"
#include "timeline/trace_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <glib.h>
#include <memory>
#include <string>
#include <string_view>

namespace {

// How a signal's values are written. libsigrok 0.5 (PulseView, sigrok-cli)
// stops reading at the first vector of more than one bit but skips real and
// string values: numbers and colours are written so, and each LED has a
// one-bit signal besides.
enum class signal_kind {
    bit,    // a wire of one bit: 0 or 1
    number, // a real: a brightness
    colour  // a string "#rrggbb" (GTKWave shows it as text)
};

// Identifier codes are printable ASCII, as short as they can be. libsigrok
// 0.5 reads the code after a real or a string value as a word of its own:
// none starts with a character that begins a value or a keyword there.
std::string code_of(size_t index)
{
    constexpr std::string_view BEGINS_A_WORD = "#$01bBrRxXzZ";
    constexpr size_t BASE = '~' - '!' + 1;
    std::string first;
    for (char c = '!'; c <= '~'; ++c) {
        if (BEGINS_A_WORD.find(c) == std::string_view::npos)
            first += c;
    }
    std::string code(1, first[index % first.size()]);
    // The rest in bijective base 94, so that every index has its own code.
    for (size_t rest = index / first.size(); rest > 0; rest = (rest - 1) / BASE)
        code += static_cast<char>('!' + (rest - 1) % BASE);
    return code;
}

class vcd_file {
public:
    bool open(const char *path, const char *timescale)
    {
        std::string problem;
        if (!file_.open(path, problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return false;
        }
        out_ = file_.stream();
        fprintf(out_, "$version ledsim $end\n$timescale %s $end\n", timescale);
        return true;
    }

    void scope(const char *name)
    {
        fprintf(out_, "$scope module %s $end\n", name);
    }
    void upscope()
    {
        fputs("$upscope $end\n", out_);
    }

    // A new signal, its value 0 until changed.
    size_t signal(const std::string &name, signal_kind kind)
    {
        const size_t index = kinds_.size();
        const char *const declared[] = {"wire 1", "real 64", "string 1"};
        fprintf(out_, "$var %s %s %s $end\n", declared[static_cast<int>(kind)],
                code_of(index).c_str(), name.c_str());
        kinds_.push_back(kind);
        values_.push_back(0);
        return index;
    }

    // Times must not go backwards. Several changes of a signal at time 0 leave just the last as
    // its starting value.
    void change(long long at, size_t signal, unsigned long long value)
    {
        // What is shown at 0 is the dump of the starting values.
        if (!dumped_ && at == 0) {
            values_[signal] = value;
            return;
        }
        // The first change after time 0 ends the header; no signal may be declared from here on.
        dump_values();
        if (values_[signal] == value)
            return;
        // Changes at the same moment share one time line. `now_` starts at 0, which the dump
        // writes itself.
        if (at != now_) {
            fprintf(out_, "#%lld\n", at);
            now_ = at;
        }
        values_[signal] = value;
        put(signal, value);
    }

    // Closes the file at time `end`; 0, or says what failed and 1.
    int finish(long long end)
    {
        dump_values();
        if (end > now_)
            fprintf(out_, "#%lld\n", end);
        std::string problem;
        if (!file_.publish(problem)) {
            fprintf(stderr, "ledsim: %s\n", problem.c_str());
            return 1;
        }
        return 0;
    }

private:
    void dump_values()
    {
        if (dumped_)
            return;
        dumped_ = true;
        fputs("$enddefinitions $end\n#0\n$dumpvars\n", out_);
        for (size_t i = 0; i < kinds_.size(); ++i)
            put(i, values_[i]);
        fputs("$end\n", out_);
    }

    void put(size_t signal, unsigned long long value)
    {
        const std::string code = code_of(signal);
        switch (kinds_[signal]) {
        case signal_kind::bit:
            fprintf(out_, "%d%s\n", value ? 1 : 0, code.c_str());
            break;
        case signal_kind::number:
            fprintf(out_, "r%llu %s\n", value, code.c_str());
            break;
        case signal_kind::colour:
            fprintf(out_, "s#%06llx %s\n", value, code.c_str());
            break;
        }
    }

    output_file file_;
    FILE *out_ = nullptr;
    std::vector<signal_kind> kinds_;
    std::vector<unsigned long long> values_;
    long long now_ = 0;
    bool dumped_ = false;
};

// 255, 128, 0 becomes 0xff8000.
unsigned long long packed(const rgb &c)
{
    return static_cast<unsigned long long>(c.red) << 16 | static_cast<unsigned>(c.green) << 8 |
           c.blue;
}

// A trace's signals: in scope "leds" each kernel LED's brightness, in
// "lit" its bit, and in "lamps" the colour of each lamp of more than one
// channel (a lamp of one is that channel).
class trace_signals {
public:
    trace_signals(vcd_file &vcd, const std::vector<std::string> &leds)
        : vcd_(vcd), lamps_(lamps_of(leds)), lamp_of_(leds.size(), SIZE_MAX),
          lamp_signal_(lamps_.size()), levels_(leds.size())
    {
        vcd.scope("leds");
        for (const std::string &led : leds)
            brightness_.push_back(vcd.signal(led, signal_kind::number));
        vcd.upscope();
        vcd.scope("lit");
        for (const std::string &led : leds)
            lit_.push_back(vcd.signal(led, signal_kind::bit));
        vcd.upscope();
        bool mixed_lamps = false;
        for (size_t i = 0; i < lamps_.size(); ++i) {
            const size_t channels = static_cast<size_t>(std::count_if(
                lamps_[i].led.begin(), lamps_[i].led.end(), [](int led) { return led >= 0; }));
            if (lamps_[i].single || channels < 2)
                continue;
            if (!mixed_lamps)
                vcd.scope("lamps");
            mixed_lamps = true;
            lamp_signal_[i] = vcd.signal(lamps_[i].name, signal_kind::colour);
            for (const int led : lamps_[i].led) {
                if (led >= 0)
                    lamp_of_[static_cast<size_t>(led)] = i;
            }
        }
        if (mixed_lamps)
            vcd.upscope();
    }

    void change(const shown &c)
    {
        levels_[c.led] = c.value;
        vcd_.change(c.at_us, brightness_[c.led], c.value.brightness);
        vcd_.change(c.at_us, lit_[c.led], c.value.brightness != 0);
        const size_t lamp = lamp_of_[c.led];
        if (lamp != SIZE_MAX)
            vcd_.change(c.at_us, lamp_signal_[lamp], packed(lamp_colour(lamps_[lamp], levels_)));
    }

private:
    vcd_file &vcd_;
    std::vector<size_t> brightness_, lit_;
    const std::vector<lamp> lamps_;
    std::vector<size_t> lamp_of_;     // each kernel LED's mixed lamp, SIZE_MAX for none
    std::vector<size_t> lamp_signal_; // each lamp's colour signal
    std::vector<level> levels_;
};

// Each recording's scope: each LED's colour, and beside it a bit that is 1
// while it is lit.
struct recording_signals {
    std::vector<size_t> colour, lit;
};

std::vector<recording_signals> declare_recordings(vcd_file &vcd,
                                                  const std::vector<recording> &recordings)
{
    const char *const scopes[] = {"expected", "actual"};
    std::vector<recording_signals> signals(recordings.size());
    for (size_t r = 0; r < recordings.size(); ++r) {
        vcd.scope(recordings.size() > 1 ? scopes[r] : "leds");
        for (const std::string &led : recordings[r].leds)
            signals[r].colour.push_back(vcd.signal(led, signal_kind::colour));
        vcd.scope("lit");
        for (const std::string &led : recordings[r].leds)
            signals[r].lit.push_back(vcd.signal(led, signal_kind::bit));
        vcd.upscope();
        vcd.upscope();
    }
    return signals;
}

int bad_input(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return 2;
}

} // namespace

int write_trace_vcd(const char *trace_path, const char *vcd_path)
{
    // Read twice, keeping no change: first for the LEDs, whose signals are
    // declared before any value, then for the changes.
    timeline t;
    std::string problem;
    if (!read_timeline(
            trace_path, t, [](const shown &) {}, problem))
        return bad_input(problem);
    vcd_file vcd;
    if (!vcd.open(vcd_path, "1us"))
        return 1;
    trace_signals signals(vcd, t.leds);
    timeline again;
    long long last_us = 0;
    const auto write_change = [&](const shown &change) {
        if (change.led >= t.leds.size()) // written to since the first reading
            return;
        signals.change(change);
        last_us = change.at_us;
    };
    if (!read_timeline(trace_path, again, write_change, problem))
        return bad_input(problem);
    return vcd.finish(last_us);
}

int write_recordings_vcd(const std::vector<const char *> &paths, const char *vcd_path)
{
    std::vector<recording> recordings(paths.size());
    std::vector<std::unique_ptr<recording_reader>> files;
    std::string problem;
    for (size_t r = 0; r < paths.size(); ++r) {
        files.push_back(std::make_unique<recording_reader>(paths[r], recordings[r]));
        if (!files[r]->header(problem))
            return bad_input(problem);
    }
    vcd_file vcd;
    if (!vcd.open(vcd_path, "1ms"))
        return 1;
    const std::vector<recording_signals> signals = declare_recordings(vcd, recordings);
    // The recordings' changes merged in time order, the first's first at a
    // tie: one change of each is held at a time.
    std::vector<recorded_change> next(paths.size());
    std::vector<bool> has_next(paths.size());
    for (size_t r = 0; r < paths.size(); ++r) {
        has_next[r] = files[r]->next(next[r], problem);
        if (!problem.empty())
            return bad_input(problem);
    }
    for (;;) {
        size_t earliest = paths.size();
        for (size_t r = 0; r < paths.size(); ++r) {
            if (has_next[r] && (earliest == paths.size() || next[r].at_ms < next[earliest].at_ms))
                earliest = r;
        }
        if (earliest == paths.size())
            break;
        const recorded_change &c = next[earliest];
        if (!c.is_trigger) {
            vcd.change(c.at_ms, signals[earliest].colour[c.led], c.colour);
            vcd.change(c.at_ms, signals[earliest].lit[c.led], c.colour != 0);
        }
        has_next[earliest] = files[earliest]->next(next[earliest], problem);
        if (!problem.empty())
            return bad_input(problem);
    }
    long long end = 0;
    for (const recording &r : recordings)
        end = std::max(end, r.end_ms);
    return vcd.finish(end);
}
