// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "invariants.h"

#include "led_plugin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// The table as it was loaded: 21 LED records and the terminator. restore_loaded_table copies it
// back, and the checks compare names and the terminator with it.
led loaded_table[22];

// Aborts at the first broken rule, so later checks may rely on the earlier ones. The format
// attribute has the compiler check each call's arguments as it would for printf.
[[noreturn]] __attribute__((format(printf, 1, 2))) void broken(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("invariant broken: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    abort();
}

// What an open descriptor of the process points at ("" if it is not open).
// Into a buffer of the caller: the checks run after every call.
const char *target_of(int fd, char (&target)[4096])
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so one byte is kept free for it; a failure gives -1 and leaves
    // an empty string.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    target[n < 0 ? 0 : n] = '\0';
    return target;
}

// Built once: the checks run after every call.
const std::string &expected_path(int record, int channel, bool trigger)
{
    // An empty entry means not built yet. The returned reference stays valid for the whole
    // process, which lets expected_target hand out its c_str().
    static std::string paths[21][3][2];
    std::string &path = paths[record][channel][trigger];
    if (path.empty())
        path = attribute_path(record, channel, trigger ? "trigger" : "brightness");
    return path;
}

// Where a descriptor of this attribute must point, "" if it cannot be open.
const char *expected_target(const board_layout &board, int record, int channel,
                            const char *attribute)
{
    const std::optional<kernel_led_files> &files = board.files[record][channel];
    if (!files)
        return "";
    const bool trigger = strcmp(attribute, "trigger") == 0;
    // Only a regular file or /dev/full can be behind a held descriptor. For the other kinds the
    // result is empty, and check_descriptor then reports any descriptor as broken.
    switch (trigger ? files->trigger : files->brightness) {
    case file_kind::regular:
        return expected_path(record, channel, trigger).c_str();
    case file_kind::dev_full:
        return "/dev/full";
    default:
        return "";
    }
}

// Predicts the maximum the plug-in should have stored. A text of "128" gives 128, while "0", "300"
// and an empty text all fall back to 255.
int expected_max(const kernel_led_files &files)
{
    if (files.max_brightness != file_kind::regular)
        return 255; // open or read fails, or /dev/full reads as no digits
    // Only the first 16 characters count, so digits after a long run of leading blanks or zeros do
    // not affect the value.
    const std::string first_read = files.max_text.substr(0, 16);
    const gint64 value = g_ascii_strtoll(first_read.c_str(), nullptr, 10);
    return value >= 1 && value <= 255 ? static_cast<int>(value) : 255;
}

bool is_flag(int value)
{
    return value == 0 || value == 1;
}

// Pointers to the members of one channel. The record has separate red, green and blue fields, and
// this lets one loop check all three.
struct channel_fields {
    int led::*exist;
    int led::*brightness_fd;
    int led::*trigger_fd;
    char *led::*brightness_path;
    char *led::*trigger_path;
    int led::*max_brightness;
};

// The order must be that of the channel index, as the same number also selects from channel_names
// and board.files.
const channel_fields fields[3] = {
    {&led::red_exist, &led::red_brightness_fd, &led::red_trigger_fd, &led::red_brightness_path,
     &led::red_trigger_path, &led::red_max_brightness},
    {&led::green_exist, &led::green_brightness_fd, &led::green_trigger_fd,
     &led::green_brightness_path, &led::green_trigger_path, &led::green_max_brightness},
    {&led::blue_exist, &led::blue_brightness_fd, &led::blue_trigger_fd, &led::blue_brightness_path,
     &led::blue_trigger_path, &led::blue_max_brightness},
};

// The descriptors the table holds, at most six a record.
struct held_descriptors {
    int fds[21 * 6];
    size_t count = 0;

    // Returns false if the descriptor is already held. It makes no bounds check: check_table
    // offers at most six descriptors for each of 21 records, which is exactly the 126 places.
    bool insert(int fd)
    {
        if (std::find(fds, fds + count, fd) != fds + count)
            return false;
        fds[count++] = fd;
        return true;
    }
};

// Goes from the table's claim to the kernel's view: held once, open, write-only, and pointing at
// the file the board has for this attribute. The last step matters because a closed number can be
// reused for an unrelated file.
void check_descriptor(const board_layout &board, int record, int channel, const char *attribute,
                      int fd, held_descriptors &seen)
{
    // -1 means that no file is held, which is allowed on any board; it must not enter the set,
    // where the second one would look like a duplicate.
    if (fd == -1)
        return;
    const char *name = record_names[record];
    const char *colour = channel_names[channel];
    if (!seen.insert(fd))
        broken("%s:%s %s descriptor %d is held twice", name, colour, attribute, fd);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        broken("%s:%s %s descriptor %d is not open", name, colour, attribute, fd);
    // The flags carry other bits as well, so the access mode has to be masked out before it is
    // compared.
    if ((flags & O_ACCMODE) != O_WRONLY)
        broken("%s:%s %s descriptor %d is not write-only", name, colour, attribute, fd);
    const char *expected = expected_target(board, record, channel, attribute);
    char buffer[4096];
    const char *actual = target_of(fd, buffer);
    // An empty expectation is tested by itself, since a failed readlink also gives "" and the two
    // would compare equal.
    if (!*expected || strcmp(actual, expected) != 0)
        broken("%s:%s %s descriptor %d points at \"%s\", expected \"%s\"", name, colour, attribute,
               fd, actual, expected);
}

// A null path passes, as a record need not hold one. The comparison is by content, not by address.
void check_path(int record, int channel, const char *attribute, const char *path)
{
    if (path && path != expected_path(record, channel, strcmp(attribute, "trigger") == 0))
        broken("%s:%s %s path reads \"%s\"", record_names[record], channel_names[channel],
               attribute, path);
}

// Checks one record in two parts. Names, flags, descriptors and paths must hold at any time; the
// exist flag and maximum are compared with the board only once the plug-in is initialised.
void check_record(const board_layout &board, bool initialised, int index, held_descriptors &seen)
{
    const led &r = leds[index];
    const char *name = record_names[index];
    // Both tests are needed: the pointer must be the one loaded at the start, and the text behind
    // it must still be the expected name.
    if (r.name != loaded_table[index].name || !r.name || strcmp(r.name, name) != 0)
        broken("record %d lost its name \"%s\"", index, name);
    if (r.id != index)
        broken("%s has id %d", name, r.id);
    if (r.color > 7)
        broken("%s has colour %u", name, r.color);
    if (!is_flag(r.trigger_support) || !is_flag(r.trigger_active))
        broken("%s has trigger_support %d, trigger_active %d", name, r.trigger_support,
               r.trigger_active);

    for (int channel = 0; channel < 3; ++channel) {
        const channel_fields &f = fields[channel];
        const int exist = r.*f.exist;
        if (!is_flag(exist))
            broken("%s:%s exist flag %d", name, channel_names[channel], exist);
        check_descriptor(board, index, channel, "brightness", r.*f.brightness_fd, seen);
        check_descriptor(board, index, channel, "trigger", r.*f.trigger_fd, seen);
        check_path(index, channel, "brightness", r.*f.brightness_path);
        check_path(index, channel, "trigger", r.*f.trigger_path);
        if (!r.trigger_support && (r.*f.trigger_fd != -1 || r.*f.trigger_path))
            broken("%s:%s holds trigger files without trigger support", name,
                   channel_names[channel]);
        if (!initialised)
            continue;

        const std::optional<kernel_led_files> &files = board.files[index][channel];
        // Presence depends on the brightness file alone, and a file that exists but cannot be used
        // still counts as present.
        const bool on_board = files && files->brightness != file_kind::absent;
        if (exist != on_board)
            broken("%s:%s exist flag %d on a board where it is %s", name, channel_names[channel],
                   exist, on_board ? "present" : "absent");
        if (on_board && r.*f.max_brightness != expected_max(*files))
            broken("%s:%s maximum %d, expected %d", name, channel_names[channel],
                   r.*f.max_brightness, expected_max(*files));
    }
}

} // namespace

// Has to run while the table is still untouched, because whatever it holds now becomes the
// reference for every later restore and check.
void snapshot_loaded_table()
{
    memcpy(static_cast<void *>(loaded_table), leds, sizeof loaded_table);
}

// Overwrites the records without closing descriptors or freeing strings, so plugin_exit has to
// release them first; check_released tests that it did.
void restore_loaded_table()
{
    // The table is the plug-in's whole state besides the brightness; with
    // no exist flag set, the brightness call below writes nothing.
    memcpy(static_cast<void *>(leds), loaded_table, sizeof loaded_table);
    plugin_set_global_brightness(255);
}

void check_table(const board_layout &board, bool initialised)
{
    // Shared by all records, so a descriptor held by two different LEDs is found as well as one
    // held twice by the same LED.
    held_descriptors seen;
    for (int index = 0; index < 21; ++index)
        check_record(board, initialised, index, seen);
    // Compared byte for byte, as no field of the terminator may ever change.
    if (memcmp(&leds[21], &loaded_table[21], sizeof(led)) != 0)
        broken("the terminator record changed");
    if (plugin_get_global_brightness() > 255)
        broken("global brightness %u", plugin_get_global_brightness());
}

// Looks at the release from two sides: the table must hold no descriptor, path or trigger name,
// and the process must have no LED file open.
void check_released()
{
    for (int index = 0; index < 21; ++index) {
        const led &r = leds[index];
        for (const channel_fields &f : fields) {
            if (r.*f.brightness_fd != -1 || r.*f.trigger_fd != -1 || r.*f.brightness_path ||
                r.*f.trigger_path)
                broken("%s holds a file or path after plugin_exit", r.name);
        }
        if (r.trigger)
            broken("%s holds its trigger name after plugin_exit", r.name);
    }

    // Finds descriptors that the table no longer mentions, for instance one overwritten with -1
    // without being closed.
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        broken("cannot list /proc/self/fd");
    while (const dirent *entry = readdir(fds)) {
        // Skips "." and "..". The descriptor that opendir itself uses is listed too, but it points
        // into /proc and matches neither test below.
        if (entry->d_name[0] == '.')
            continue;
        char buffer[4096];
        const char *target = target_of(atoi(entry->d_name), buffer);
        if (g_str_has_prefix(target, "/sys/class/leds/") || strcmp(target, "/dev/full") == 0)
            broken("descriptor %s still open on %s after plugin_exit", entry->d_name, target);
    }
    closedir(fds);
}

void check_message(int priority, const char *text)
{
    if (priority != LOG_ERR && priority != LOG_INFO)
        broken("message at priority %d: %s", priority, text);
    // glibc prints "(null)" for a null %s argument, so this text shows that a null pointer reached
    // a message.
    if (strstr(text, "(null)"))
        broken("message formats a null string: %s", text);
    // LOG_INFO is reserved for a trigger file that did not open, and the message must end with the
    // path, with no text after "/trigger". Errors are not held to any wording here.
    const char *trigger_open = "Could not open file /sys/class/leds/";
    if (priority == LOG_INFO &&
        (!g_str_has_prefix(text, trigger_open) || !g_str_has_suffix(text, "/trigger")))
        broken("informational message that is not a failed trigger open: %s", text);
}
