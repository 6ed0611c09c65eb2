// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/board_file.h"

#include "common/input_file.h"
#include "common/lamp.h"
#include "common/text_escape.h"
#include "model/led_triggers.h"
#include "model/panel_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glib.h>
#include <memory>
#include <unordered_map>

namespace {

// Reserved: load_board reads a group of this name as the board's own settings, so no LED can be
// called "board".
constexpr const char *BOARD_GROUP = "board";
// The kernel's LED_MAX_NAME_SIZE, less its terminating NUL.
constexpr size_t LED_NAME_MAX = 63;
const char *const BOARD_KEYS[] = {"triggers", "picture"};
// check_keys refuses what is not listed, so a new key that reader is to read must be added here
// too, or to BOARD_KEYS for the board's group.
const char *const LED_KEYS[] = {"max_brightness",
                                "brightness",
                                "trigger",
                                "has_trigger",
                                "open_brightness_error",
                                "write_error",
                                "read_max_brightness_error",
                                "max_brightness_text",
                                "position",
                                "size",
                                "shape"};
// In the order of lamp_shape's values: read_place turns a position in this array into the
// enumerator, and lamp_shape_name goes the other way. "bar" is 2.
const char *const SHAPE_NAMES[] = {"round", "square", "bar"};

struct key_file_deleter {
    void operator()(GKeyFile *f) const
    {
        g_key_file_free(f);
    }
};
using key_file_ptr = std::unique_ptr<GKeyFile, key_file_deleter>;

// Messages are built from a temporary, error_ptr(error)->message: the error lives until the end of
// that full expression, by when escaped has made its own text of it.
struct error_deleter {
    void operator()(GError *e) const
    {
        g_error_free(e);
    }
};
using error_ptr = std::unique_ptr<GError, error_deleter>;

struct strv_deleter {
    void operator()(char **v) const
    {
        g_strfreev(v);
    }
};
using strv_ptr = std::unique_ptr<char *, strv_deleter>;

struct string_deleter {
    void operator()(char *s) const
    {
        g_free(s);
    }
};
using string_ptr = std::unique_ptr<char, string_deleter>;

// The name in a group header line ("[power:red]"), or empty for any other
// line. GKeyFile skips leading white space and ends the name at ']'.
std::string group_header(const std::string &line)
{
    const char *start = line.c_str();
    while (g_ascii_isspace(*start))
        ++start;
    if (*start != '[')
        return "";
    const char *close = strchr(start, ']');
    // In "[power:red]" the closing bracket stands 10 characters after the opening one, which
    // leaves 9 for the name. A bracket that is never closed, and "[]" too, count as no header.
    return close ? std::string(start + 1, static_cast<size_t>(close - start - 1)) : "";
}

// GKeyFile reports neither the line of a syntax error nor where a key
// stands, so the description's own text is searched for both.
class description {
public:
    description(const char *path, std::string text) : path_(path), text_(std::move(text))
    {
        // Splits text_, as the parameter has been moved from. Text that ends in a newline gets an
        // empty last line, which the loop lets in by running once more with start equal to the
        // size.
        size_t start = 0;
        while (start <= text_.size()) {
            const size_t end = text_.find('\n', start);
            lines_.push_back(text_.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    // The first line at which loading fails. GKeyFile's only state between
    // lines is its first and its current group, so each line is loaded
    // alone behind the headers of those two: linear in the file's size.
    int syntax_error_line() const
    {
        std::string first;
        std::string current;
        for (size_t i = 0; i < lines_.size(); ++i) {
            std::string context;
            if (!first.empty())
                context = "[" + first + "]\n";
            // A line in the first group needs one header, a line in a later one both. With [board]
            // first, a line under [power:red] is loaded as three: [board], [power:red] and the
            // line itself. A key before any group gets no header and fails, as it does in the
            // file.
            if (current != first)
                context += "[" + current + "]\n";
            const std::string line = context + lines_[i] + "\n";
            key_file_ptr file(g_key_file_new());
            if (!g_key_file_load_from_data(file.get(), line.c_str(), line.size(), G_KEY_FILE_NONE,
                                           nullptr))
                return static_cast<int>(i + 1);
            const std::string header = group_header(lines_[i]);
            if (!header.empty()) {
                current = header;
                if (first.empty())
                    first = header;
            }
        }
        // No line fails by itself; the message then names the file without a line.
        return 0;
    }

    // A group described a second time would silently merge into the first.
    bool repeated_group(std::string &problem) const
    {
        std::unordered_map<std::string, size_t> first_line;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::string header = group_header(lines_[i]);
            if (header.empty())
                continue;
            const auto [seen, added] = first_line.emplace(header, i + 1);
            if (!added) {
                problem = this->problem(static_cast<int>(i + 1),
                                        "[" + escaped(header) + "] is described twice, at lines " +
                                            std::to_string(seen->second) + " and " +
                                            std::to_string(i + 1));
                return true;
            }
        }
        return false;
    }

    // The line of `key` in `group` (the last one, as GKeyFile keeps the
    // last), or of the group's header when key is null.
    int line_of(const char *group, const char *key) const
    {
        // 0 stands for not found, as lines count from 1. A header is returned at once, while the
        // search for a key goes on to the end of the text for its last place.
        int found = 0;
        std::string current;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::string header = group_header(lines_[i]);
            if (!header.empty()) {
                current = header;
                if (!key && current == group)
                    return static_cast<int>(i + 1);
                continue;
            }
            const char *line = lines_[i].c_str();
            while (g_ascii_isspace(*line))
                ++line;
            // A matching start is not enough: max_brightness also begins a line that sets
            // max_brightness_text. What follows the key, after blanks, has to be the equals sign.
            if (key && current == group && g_str_has_prefix(line, key)) {
                const char *rest = line + strlen(key);
                while (*rest == ' ' || *rest == '\t')
                    ++rest;
                if (*rest == '=')
                    found = static_cast<int>(i + 1);
            }
        }
        return found;
    }

    // Gives "FILE:LINE: what", or "FILE: what" for a line of 0, which the searches above return
    // when they find nothing.
    std::string problem(int line, const std::string &what) const
    {
        const std::string path = escaped(path_);
        return line > 0 ? path + ":" + std::to_string(line) + ": " + what : path + ": " + what;
    }

    const std::string &text() const
    {
        return text_;
    }

private:
    std::string path_;
    std::string text_;
    std::vector<std::string> lines_;
};

bool is_one_of(const char *key, const char *const *begin, const char *const *end)
{
    return std::any_of(begin, end, [&](const char *known) { return strcmp(key, known) == 0; });
}

bool is_board_key(const char *key)
{
    return is_one_of(key, std::begin(BOARD_KEYS), std::end(BOARD_KEYS));
}

// An LED's keys: its own, and the settings a kernel trigger declares (its
// starting trigger's settings, keys named after its files).
bool is_led_key(const char *key)
{
    // Settings are left out of LED_KEYS, since whether one applies depends on the trigger:
    // write_settings and refuse_settings decide that later.
    return is_one_of(key, std::begin(LED_KEYS), std::end(LED_KEYS)) || is_board_setting(key);
}

// A name from the file, shown as every message shows text from outside.
std::string curly_quoted(const char *text)
{
    return "“" + escaped(text) + "”";
}

// "X,Y": two numbers from 0, as a panel's position.
bool coordinates(const char *text, double &x, double &y)
{
    char *end = nullptr;
    // g_ascii_strtod takes no comma as a decimal point in any locale, so "40,12.5" stops at the
    // comma and gives x = 40, then y = 12.5. It does read "inf" and "nan", which isfinite refuses.
    // x and y may be changed even when the result is false.
    x = g_ascii_strtod(text, &end);
    if (end == text || *end != ',' || !std::isfinite(x) || x < 0)
        return false;
    const char *second = end + 1;
    y = g_ascii_strtod(second, &end);
    return end != second && *end == '\0' && std::isfinite(y) && y >= 0;
}

// Any errno name the C library knows, such as "EIO".
bool errno_from_name(const char *name, int &value)
{
    // The C library has no lookup by name, so the numbers are tried in turn: "EIO" is found at 5
    // on Linux. Gaps give null and are passed over. A second name for the same number, such as
    // EWOULDBLOCK for EAGAIN there, is not found.
    for (int e = 1; e < 256; ++e) {
        const char *known = strerrorname_np(e);
        if (known && strcmp(known, name) == 0) {
            value = e;
            return true;
        }
    }
    return false;
}

// Reads the parsed file into the board's structures and keeps the message of a failure. The
// methods that read a single key share two rules: an absent key returns true and leaves the
// caller's default, and a failure goes through fail, which stores the message and returns false.
// So calls can be chained with && and the first failure is the one reported. An object must not
// outlive the description and the GKeyFile it was given.
class reader {
public:
    reader(const description &text, GKeyFile *file) : text_(text), file_(file) {}

    bool check_keys(const char *group, bool (*known)(const char *key))
    {
        strv_ptr keys(g_key_file_get_keys(file_, group, nullptr, nullptr));
        // A misspelt key is refused, as it would otherwise be ignored and the default used without
        // a word. The keys come in the file's order, so the first wrong one is named.
        for (char **key = keys.get(); key && *key; ++key) {
            if (!known(*key))
                return fail(group, *key, "unknown key " + curly_quoted(*key));
        }
        return true;
    }

    bool read_number(const char *group, const char *key, unsigned long min, unsigned long max,
                     unsigned long &value)
    {
        if (!g_key_file_has_key(file_, group, key, nullptr))
            return true;
        string_ptr raw(g_key_file_get_value(file_, group, key, nullptr));
        guint64 number;
        GError *error = nullptr;
        // `number` has no value until this succeeds, so `value` is set after it alone; a refused
        // text leaves the default as it was.
        if (!g_ascii_string_to_unsigned(raw.get(), 10, min, max, &number, &error))
            return fail(group, key, key + std::string(": ") + escaped(error_ptr(error)->message));
        value = number;
        return true;
    }

    bool read_boolean(const char *group, const char *key, bool &value)
    {
        if (!g_key_file_has_key(file_, group, key, nullptr))
            return true;
        GError *error = nullptr;
        const gboolean result = g_key_file_get_boolean(file_, group, key, &error);
        // The result is FALSE for a text that is no boolean as well as for false, so the error
        // decides.
        if (error)
            return fail(group, key, key + std::string(": ") + escaped(error_ptr(error)->message));
        value = result;
        return true;
    }

    bool read_errno(const char *group, const char *key, int &value)
    {
        if (!g_key_file_has_key(file_, group, key, nullptr))
            return true;
        string_ptr name(g_key_file_get_value(file_, group, key, nullptr));
        if (!errno_from_name(name.get(), value))
            return fail(group, key,
                        key + std::string(": ") + curly_quoted(name.get()) +
                            " is not an error name such as EIO");
        return true;
    }

    bool read_text(const char *group, const char *key, std::optional<std::string> &value)
    {
        if (!g_key_file_has_key(file_, group, key, nullptr))
            return true;
        GError *error = nullptr;
        // Unlike g_key_file_get_value, this resolves escapes such as \s for a space, and fails on
        // a bad one. The optional keeps a key with nothing after the equals sign, an empty text,
        // apart from an absent key.
        string_ptr text(g_key_file_get_string(file_, group, key, &error));
        if (error)
            return fail(group, key, key + std::string(": ") + escaped(error_ptr(error)->message));
        value = text.get();
        return true;
    }

    // "position=X,Y" with its size and shape, where the LED's lamp sits on
    // the panel; size and shape say nothing without it.
    bool read_place(const char *group, std::optional<lamp_place> &place)
    {
        if (!g_key_file_has_key(file_, group, "position", nullptr)) {
            for (const char *key : {"size", "shape"}) {
                if (g_key_file_has_key(file_, group, key, nullptr))
                    return fail(group, key, key + std::string(" needs a position"));
            }
            return true;
        }
        // Filled aside and handed over at the end, so a bad size or shape leaves `place` as it
        // was. What the file leaves out keeps lamp_place's defaults.
        lamp_place p;
        string_ptr position(g_key_file_get_value(file_, group, "position", nullptr));
        if (!coordinates(position.get(), p.x, p.y))
            return fail(group, "position",
                        "position: " + curly_quoted(position.get()) +
                            " is not X,Y (two numbers from 0)");
        if (g_key_file_has_key(file_, group, "size", nullptr)) {
            string_ptr size(g_key_file_get_value(file_, group, "size", nullptr));
            char *end = nullptr;
            p.size = g_ascii_strtod(size.get(), &end);
            if (end == size.get() || *end || !std::isfinite(p.size) || p.size <= 0)
                return fail(group, "size",
                            "size: " + curly_quoted(size.get()) + " is not a number above 0");
        }
        if (g_key_file_has_key(file_, group, "shape", nullptr)) {
            string_ptr shape(g_key_file_get_value(file_, group, "shape", nullptr));
            const auto *known =
                std::find_if(std::begin(SHAPE_NAMES), std::end(SHAPE_NAMES),
                             [&](const char *n) { return strcmp(n, shape.get()) == 0; });
            if (known == std::end(SHAPE_NAMES))
                return fail(group, "shape",
                            "shape: " + curly_quoted(shape.get()) + " is not round, square or bar");
            p.shape = static_cast<lamp_shape>(known - std::begin(SHAPE_NAMES));
        }
        place = p;
        return true;
    }

    // "picture=FILE", an SVG beside the board description.
    bool read_picture(const std::string &board_dir, panel_layout &panel)
    {
        std::optional<std::string> name;
        if (!read_text(BOARD_GROUP, "picture", name))
            return false;
        if (!name)
            return true;
        // A relative name is taken from the board's directory, not the working directory:
        // boards/a.ini with picture=a.svg reads boards/a.svg.
        const std::string path =
            g_path_is_absolute(name->c_str()) ? *name : board_dir + "/" + *name;
        std::string why;
        if (!read_input_file(path.c_str(), panel.picture, why))
            return fail(BOARD_GROUP, "picture", "picture: " + why);
        if (!read_picture_box(panel.picture, panel, why))
            return fail(BOARD_GROUP, "picture",
                        "picture " + curly_quoted(name->c_str()) + " " + why);
        return true;
    }

    // Each lamp is placed once, by any one of its channels, and within the
    // picture when there is one.
    bool place_lamps(const board &b, const std::vector<std::optional<lamp_place>> &places,
                     panel_layout &panel)
    {
        std::vector<std::string> names;
        for (const sim_led &led : b.leds)
            names.push_back(led.name);
        // lamps_of gets the names in the order of b.leds, and the numbers in its lamps are used as
        // indices into b.leds and into places alike.
        for (const lamp &l : lamps_of(names)) {
            int placed_by = -1;
            for (const int led : l.led) {
                // Passed over are a negative number, which is no index, the LED that has placed
                // this lamp already, should it come up again, and an LED without a position.
                // Without the second test, an LED listed twice in a lamp would seem to place it
                // twice.
                if (led < 0 || led == placed_by || !places[static_cast<size_t>(led)])
                    continue;
                const char *group = b.leds[static_cast<size_t>(led)].name.c_str();
                // With positions on both power:red and power:green, the second is the error and
                // the message names the line of the first.
                if (placed_by >= 0)
                    return fail(
                        group, "position",
                        curly_quoted(l.name.c_str()) + " is placed already, at line " +
                            std::to_string(text_.line_of(
                                b.leds[static_cast<size_t>(placed_by)].name.c_str(), "position")));
                placed_by = led;
                lamp_place p = *places[static_cast<size_t>(led)];
                // The edges belong to the picture: with left 0 and width 200, x = 200 passes and
                // 201 does not. Without a picture there is no box to keep to.
                if (!panel.picture.empty() &&
                    (p.x < panel.left || p.y < panel.top || p.x > panel.left + panel.width ||
                     p.y > panel.top + panel.height))
                    return fail(group, "position", "position is outside the picture");
                p.lamp = l.name;
                panel.places.push_back(p);
            }
        }
        return true;
    }

    bool read_triggers(std::vector<std::string> &triggers)
    {
        GError *error = nullptr;
        strv_ptr names(g_key_file_get_string_list(file_, BOARD_GROUP, "triggers", nullptr, &error));
        if (error) {
            // The list is optional: no [board] group and no triggers key both leave it empty,
            // while an error of another kind is reported. `names` holds null in these cases, so
            // the loop below must not be reached.
            const bool absent =
                g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND) ||
                g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND);
            error_ptr owned(error);
            return absent || fail(BOARD_GROUP, "triggers", escaped(owned->message));
        }
        for (char **name = names.get(); *name; ++name) {
            std::string problem;
            // The kernel's trigger file shows the names separated by spaces with the current one
            // in brackets, as in "none [timer]", so a name holding either could not be told apart
            // there.
            if (!**name || strpbrk(*name, " []") ||
                std::any_of(*name, *name + strlen(*name),
                            [](char c) { return g_ascii_iscntrl(c); }))
                problem = curly_quoted(*name) + " is not a trigger name";
            else if (strcmp(*name, "none") == 0)
                problem = curly_quoted("none") + " is always offered and is not listed";
            for (const std::string &seen : triggers) {
                if (problem.empty() && seen == *name)
                    problem = "trigger " + curly_quoted(*name) + " is listed twice";
            }
            if (!problem.empty())
                return fail(BOARD_GROUP, "triggers", problem);
            triggers.emplace_back(*name);
        }
        return true;
    }

    bool read_start_trigger(const char *group, std::string &trigger)
    {
        std::optional<std::string> name;
        if (!read_text(group, "trigger", name))
            return false;
        // Both "none" and an absent key leave the trigger empty, which start_trigger takes as no
        // trigger.
        if (name && *name != "none")
            trigger = *name;
        return true;
    }

    // A starting trigger is set as a write to `trigger` would set it, once
    // every LED and the board's triggers are known, then its settings as
    // writes to its files.
    bool start_trigger(board &b, sim_led &led)
    {
        if (led.start_trigger.empty())
            return refuse_settings(led.name.c_str());
        const char *group = led.name.c_str();
        if (!led.has_trigger)
            return fail(group, "trigger", "a starting trigger needs has_trigger=true");
        if (std::find(b.triggers.begin(), b.triggers.end(), led.start_trigger) == b.triggers.end())
            return fail(group, "trigger",
                        "trigger " + curly_quoted(led.start_trigger.c_str()) +
                            " is not among the board's triggers");
        const int taken = write_attribute(b, led, trigger_attribute, led.start_trigger);
        if (taken < 0)
            return fail(group, "trigger",
                        "trigger " + curly_quoted(led.start_trigger.c_str()) +
                            " cannot be set: " + strerror(-taken));
        // Settings come after the trigger: write_settings looks up each file on the LED as setting
        // the trigger has left it.
        return write_settings(b, led);
    }

    bool write_settings(board &b, sim_led &led)
    {
        const char *group = led.name.c_str();
        for (const char *key : board_setting_names()) {
            std::optional<std::string> value;
            if (!read_text(group, key, value))
                return false;
            if (!value)
                continue;
            const led_attribute *file = find_attribute(led, key);
            if (!file)
                return fail(group, key,
                            "the trigger " + curly_quoted(led.start_trigger.c_str()) + " has no " +
                                key);
            const int taken = write_attribute(b, led, *file, *value);
            if (taken < 0)
                return fail(group, key,
                            key + (" " + curly_quoted(value->c_str())) +
                                " is refused: " + strerror(-taken));
        }
        return true;
    }

    // Settings are a trigger's: an LED that starts under none has none.
    bool refuse_settings(const char *group)
    {
        for (const char *key : board_setting_names()) {
            if (g_key_file_has_key(file_, group, key, nullptr))
                return fail(group, key,
                            std::string(key) +
                                " is a trigger's setting, and no trigger= starts one");
        }
        return true;
    }

    bool read_led(const char *group, sim_led &led, std::optional<lamp_place> &place)
    {
        // A kernel LED is a directory under /sys/class/leds, so its name must work as one
        // component of a path.
        if (!*group || strchr(group, '/') || strcmp(group, ".") == 0 || strcmp(group, "..") == 0)
            return fail(group, nullptr, curly_quoted(group) + " is not a kernel LED name");
        // The kernel takes a space (a key file no control character), but
        // traces, recordings and control requests are words on lines.
        if (!g_utf8_validate(group, -1, nullptr))
            return fail(group, nullptr,
                        curly_quoted(group) +
                            " is not UTF-8, which ledsim's traces and recordings are");
        if (strchr(group, ' '))
            return fail(group, nullptr,
                        curly_quoted(group) +
                            " holds a space, which ledsim's traces, recordings and requests "
                            "cannot carry");
        // strlen counts bytes, not characters: a name of 32 "é" is 64 bytes in UTF-8 and too long.
        if (strlen(group) > LED_NAME_MAX)
            return fail(group, nullptr,
                        curly_quoted(group) + " is longer than the " +
                            std::to_string(LED_NAME_MAX) + " bytes of a kernel LED name");
        led.name = group;
        led_faults &f = led.faults;
        // Unknown keys come first, so a misspelt one is named before any value is judged. The
        // chain stops at the first failure, so the order here is the order in which faults of one
        // LED are reported.
        if (!check_keys(group, is_led_key) ||
            !read_number(group, "max_brightness", 1, G_MAXUINT, led.max_brightness) ||
            !read_number(group, "brightness", 0, G_MAXUINT, led.start_brightness) ||
            !read_boolean(group, "has_trigger", led.has_trigger) ||
            !read_start_trigger(group, led.start_trigger) ||
            !read_errno(group, "open_brightness_error", f.open_brightness_errno) ||
            !read_errno(group, "write_error", f.write_errno) ||
            !read_errno(group, "read_max_brightness_error", f.read_max_brightness_errno) ||
            !read_text(group, "max_brightness_text", f.max_brightness_text) ||
            !read_place(group, place))
            return false;
        // Compared when both are read, since the keys may stand in either order. Without
        // max_brightness the default of sim_led is the limit.
        if (led.start_brightness > led.max_brightness)
            return fail(group, "brightness",
                        "brightness " + std::to_string(led.start_brightness) +
                            " is above max_brightness " + std::to_string(led.max_brightness));
        led.brightness = led.start_brightness; // as it starts, plugged in
        return true;
    }

    const std::string &problem() const
    {
        return problem_;
    }

private:
    bool fail(const char *group, const char *key, const std::string &what)
    {
        // The key's line if it is found, else that of the group's header; with a null key the
        // header's at once. If neither is found the line stays 0 and the message names the file
        // alone.
        int line = key ? text_.line_of(group, key) : 0;
        if (!line)
            line = text_.line_of(group, nullptr);
        problem_ = text_.problem(line, "[" + escaped(group) + "] " + what);
        return false;
    }

    const description &text_;
    GKeyFile *file_;
    std::string problem_;
};

} // namespace

const char *lamp_shape_name(lamp_shape shape)
{
    return SHAPE_NAMES[static_cast<size_t>(shape)];
}

// Works in an order the checks depend on: syntax, repeated groups, each group by itself, then what
// needs the whole board, the lamps' places and the starting triggers. b has to come in empty, as
// LEDs and triggers are appended to it and places counts from 0. When the result is false,
// `problem` says why and b may be partly filled.
bool load_board(const char *path, board &b, std::string &problem)
{
    std::string contents;
    if (!read_input_file(path, contents, problem))
        return false;
    const description text(path, std::move(contents));

    GError *error = nullptr;
    key_file_ptr file(g_key_file_new());
    // Translations kept, so that "key[de]" is refused as an unknown key in
    // every locale instead of read in one and dropped in the others.
    if (!g_key_file_load_from_data(file.get(), text.text().c_str(), text.text().size(),
                                   G_KEY_FILE_KEEP_TRANSLATIONS, &error)) {
        problem = text.problem(text.syntax_error_line(), escaped(error_ptr(error)->message));
        return false;
    }

    if (text.repeated_group(problem))
        return false;
    reader r(text, file.get());
    strv_ptr groups(g_key_file_get_groups(file.get(), nullptr));
    std::vector<std::optional<lamp_place>> places;
    // For a bare file name this is ".", so a picture beside it is looked for as ./FILE.
    char *board_dir = g_path_get_dirname(path);
    const std::string dir = board_dir;
    g_free(board_dir);
    for (char **group = groups.get(); *group; ++group) {
        // Each LED adds one entry to b.leds and one to places, so places[i] belongs to b.leds[i];
        // place_lamps relies on that. The board's own group adds to neither.
        const bool ok = strcmp(*group, BOARD_GROUP) == 0
                            ? r.check_keys(*group, is_board_key) && r.read_triggers(b.triggers) &&
                                  r.read_picture(dir, b.panel)
                            : r.read_led(*group, b.leds.emplace_back(), places.emplace_back());
        if (!ok) {
            problem = r.problem();
            return false;
        }
    }
    // A file with nothing but [board] ends here. No single line is at fault, hence the 0.
    if (b.leds.empty()) {
        problem = text.problem(0, "describes no LED");
        return false;
    }
    // Waits for the loop to end, as [board] with its picture may stand below the LEDs.
    if (!r.place_lamps(b, places, b.panel)) {
        problem = r.problem();
        return false;
    }
    // Comes after the loop for the same reason: the trigger list may stand below the LEDs that use
    // it.
    for (sim_led &led : b.leds) {
        if (!r.start_trigger(b, led)) {
            problem = r.problem();
            return false;
        }
    }
    return true;
}
