// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "device/capture.h"

#include "common/text_escape.h"
#include "device/led_dir.h"
#include "model/led_class.h"
#include "model/led_triggers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <glib.h>
#include <vector>

namespace {

// Files every class device has; the board leaves them all out, and saying
// so for each LED would bury what matters.
const char *const DEVICE_FILES[] = {"device", "power", "subsystem", "uevent", "of_node"};

bool is_one_of(const std::string &name, const char *const *list, size_t count)
{
    return std::any_of(list, list + count, [&](const char *known) { return name == known; });
}

// What keeps an LED's name out of a board, or empty: a group header of a
// GLib key file holds any UTF-8 but brackets and control characters,
// "board" is the board's own group, white space at either end would not
// survive the header; and `ledsim check` takes no name with a space (a
// word of traces and requests) or longer than the kernel's.
std::string led_name_refusal(const std::string &name)
{
    // The kernel's LED_MAX_NAME_SIZE, less its terminating NUL.
    constexpr size_t LED_NAME_MAX = 63;
    if (name.empty() || name == "board" || !g_utf8_validate(name.c_str(), -1, nullptr) ||
        g_ascii_isspace(name.front()) || g_ascii_isspace(name.back()) ||
        std::any_of(name.begin(), name.end(),
                    [](char c) { return c == '[' || c == ']' || g_ascii_iscntrl(c); }))
        return "a name the board format cannot carry";
    if (name.find(' ') != std::string::npos)
        return "a name with a space, which ledsim's traces, recordings and requests cannot carry";
    if (name.size() > LED_NAME_MAX)
        return "a name longer than the " + std::to_string(LED_NAME_MAX) +
               " bytes of a kernel LED name";
    return "";
}

// A trigger goes in a ';'-separated list of names without white space.
bool carries_trigger_name(const std::string &name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return g_ascii_isgraph(c) && !strchr(";\\[]#", c);
    });
}

// Text from the device as it goes in a comment: on one line.
std::string shown(const std::string &text)
{
    return "\"" + escaped(text) + "\"";
}

// A setting's text as a key file value carries it unchanged: printable,
// without the escapes or the leading blank a key file would read otherwise.
bool carries_setting(const std::string &value)
{
    return !value.empty() && value.front() != ' ' &&
           std::all_of(value.begin(), value.end(),
                       [](char c) { return g_ascii_isprint(c) && c != '\\'; });
}

// Reads a number file; on failure `why` says what it read or why it could
// not be read, for a comment.
bool read_number(const std::string &path, unsigned long min, unsigned long &value, std::string &why)
{
    std::string text;
    if (!read_attribute_file(path, text, why))
        return false;
    if (parse_attribute_number(text, value) && value >= min)
        return true;
    why = "reads " + shown(text);
    return false;
}

// Why the board would refuse `value` as the starting setting `file` of
// `trigger`, or empty: it is written as `ledsim check` writes it, to an LED
// of a board of its own started with that trigger.
std::string setting_refusal(unsigned long max, const std::string &trigger, const std::string &file,
                            const std::string &value)
{
    board b;
    b.triggers.push_back(trigger);
    sim_led &led = b.leds.emplace_back();
    led.name = "captured";
    led.max_brightness = max;
    int taken = write_attribute(b, led, trigger_attribute, trigger);
    if (taken < 0)
        return "the board cannot start " + trigger + " with: " + strerror(-taken);
    const led_attribute *attribute = find_attribute(led, file);
    if (!attribute)
        return "the board's " + trigger + " has no file for";
    taken = write_attribute(b, led, *attribute, value);
    return taken < 0 ? "the board's " + trigger + " refuses: " + strerror(-taken) : "";
}

class capture {
public:
    explicit capture(std::string dir) : dir_(std::move(dir)) {}

    void led(const std::string &name)
    {
        const std::string path = dir_ + "/" + name;
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
            return;
        if (const std::string refusal = led_name_refusal(name); !refusal.empty()) {
            note_ += "# not represented: the LED " + shown(name) + ", " + refusal + "\n";
            return;
        }
        std::string text;
        unsigned long max = 0;
        if (!read_number(path + "/max_brightness", 1, max, text)) {
            note_ += "# not represented: the LED " + name + ", whose max_brightness " + text + "\n";
            return;
        }
        if (max > G_MAXUINT) {
            note_ += "# not represented: the LED " + name + ", whose max_brightness " +
                     std::to_string(max) + " is above the board's " + std::to_string(G_MAXUINT) +
                     "\n";
            return;
        }
        std::string group = "\n[" + name + "]\nmax_brightness=" + std::to_string(max) + "\n";
        unsigned long brightness = 0;
        if (read_number(path + "/brightness", 0, brightness, text))
            group += "brightness=" + std::to_string(std::min(brightness, max)) + "\n";
        else
            group += "# not kept: brightness, which " + text + "\n";
        trigger_list triggers;
        if (!g_file_test((path + "/trigger").c_str(), G_FILE_TEST_EXISTS)) {
            group += "has_trigger=false\n";
        } else if (std::string why; !read_attribute_file(path + "/trigger", text, why)) {
            group += "# not kept: trigger, which " + why + "\n";
        } else {
            triggers = parse_trigger_list(text);
            offer(triggers.offered);
            if (triggers.active != "none" && carries_trigger_name(triggers.active))
                group += "trigger=" + triggers.active + "\n";
            else if (triggers.active != "none")
                group += "# not represented: the trigger " + shown(triggers.active) + "\n";
        }
        group += other_files(path, max, triggers.active);
        leds_ += group;
    }

    // A board describes at least one LED (`ledsim check` refuses one of none).
    bool has_leds() const
    {
        return !leds_.empty();
    }

    std::string description() const
    {
        std::string text = "# Captured by ledsim capture from " + escaped(dir_) + ".\n" + note_;
        if (!triggers_.empty()) {
            text += "\n[board]\ntriggers=";
            for (size_t i = 0; i < triggers_.size(); ++i)
                text += (i ? ";" : "") + triggers_[i];
            text += "\n";
        }
        return text + trigger_note_ + leds_;
    }

private:
    void offer(const std::vector<std::string> &names)
    {
        for (const std::string &name : names) {
            if (name == "none" ||
                std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end() ||
                std::find(left_out_.begin(), left_out_.end(), name) != left_out_.end())
                continue;
            if (carries_trigger_name(name)) {
                triggers_.push_back(name);
            } else {
                left_out_.push_back(name);
                trigger_note_ += "# not represented: the trigger " + shown(name) + "\n";
            }
        }
    }

    // The LED's files beyond brightness, max_brightness and trigger: the
    // active trigger's settings, which the board starts it with, its other
    // files, and files of the hardware, which the board has none of.
    std::string other_files(const std::string &path, unsigned long max,
                            const std::string &trigger) const
    {
        std::vector<std::string> files;
        std::string ignored;
        list_led_dir(path, files, ignored);
        std::string settings;
        std::string notes;
        for (const std::string &file : files) {
            if (file == "brightness" || file == "max_brightness" || file == "trigger" ||
                is_one_of(file, DEVICE_FILES, G_N_ELEMENTS(DEVICE_FILES)))
                continue;
            std::string value, why;
            if (!is_kernel_trigger_file(file)) {
                notes += "# not represented: " + escaped(file) + ", a file of the hardware\n";
            } else if (!read_attribute_file(path + "/" + file, value, why)) {
                notes += "# not kept: " + escaped(file) + ", which " + why + "\n";
            } else {
                // The kernel ends a value with a newline, a pattern with a
                // blank before it.
                while (!value.empty() && g_ascii_isspace(value.back()))
                    value.pop_back();
                const bool setting = is_board_setting(file) && carries_setting(value) &&
                                     trigger != "none" && carries_trigger_name(trigger);
                const std::string refusal =
                    setting ? setting_refusal(max, trigger, file, value) : "";
                if (setting && refusal.empty())
                    settings += file + "=" + value + "\n";
                else if (setting)
                    notes += "# not kept: " + escaped(file) + " reads " + shown(value) +
                             ", which " + refusal + "\n";
                else
                    notes += "# not kept: " + escaped(file) + " reads " + shown(value) +
                             "; the board starts " + trigger + " without it\n";
            }
        }
        return settings + notes;
    }

    std::string dir_;
    std::string note_;
    std::string trigger_note_;
    std::string leds_;
    std::vector<std::string> triggers_;
    std::vector<std::string> left_out_;
};

} // namespace

bool capture_board(const std::string &dir, std::string &description, std::string &problem)
{
    std::vector<std::string> names;
    if (!list_led_dir(dir, names, problem))
        return false;
    capture c(dir);
    for (const std::string &name : names)
        c.led(name);
    if (!c.has_leds()) {
        problem = escaped(dir) + " holds no LED that a board can describe";
        return false;
    }
    description = c.description();
    return true;
}
