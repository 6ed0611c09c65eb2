// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "channel_files.h"

#include "led_table.h"
#include "log.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *PATH_FORMAT = "/sys/class/leds/%s:%s/%s";

// Synchronous, so that a write has reached the driver when the call
// returns; close-on-exec, so that no child of the host inherits the LEDs.
constexpr int HELD_FILE_FLAGS = O_WRONLY | O_SYNC | O_CLOEXEC;

// The decimal text of every value a brightness file is given: a component
// of 0 to 255 scaled to a maximum of 1 to 255 never exceeds 255. Looked up,
// not formatted: printf was the plug-in's largest cost beside the write.
struct decimal_text {
    char digits[4];
};

constexpr std::array<decimal_text, 256> make_decimal_texts()
{
    std::array<decimal_text, 256> texts{};
    for (unsigned value = 0; value < texts.size(); ++value) {
        char *digit = texts[value].digits;
        if (value >= 100)
            *digit++ = static_cast<char>('0' + value / 100);
        if (value >= 10)
            *digit++ = static_cast<char>('0' + value / 10 % 10);
        *digit = static_cast<char>('0' + value % 10);
    }
    return texts;
}

constexpr std::array<decimal_text, 256> decimal_texts = make_decimal_texts();

char *attribute_path(const led &record, const channel &ch, const char *attribute)
{
    return g_strdup_printf(PATH_FORMAT, record.name, ch.name, attribute);
}

// One positioned write at offset 0: sysfs takes each write as a whole new
// value, and pwrite saves the seek.
bool write_attribute(int fd, const char *text)
{
    const size_t length = strlen(text);
    return pwrite(fd, text, length, 0) == static_cast<ssize_t>(length);
}

void close_held(int &fd)
{
    if (fd != -1)
        close(fd);
    fd = -1;
}

void release_string(char *&string)
{
    g_free(string);
    string = nullptr;
}

void release_trigger_files(led &record)
{
    for (const channel &ch : channels) {
        close_held(record.*ch.trigger_fd);
        release_string(record.*ch.trigger_path);
    }
}

// Leaves the record holding nothing, so that a repeated release, or a
// stray call after it, can never touch a descriptor the host reuses.
void release_record(led &record)
{
    for (const channel &ch : channels) {
        close_held(record.*ch.brightness_fd);
        release_string(record.*ch.brightness_path);
    }
    release_trigger_files(record);
    release_string(record.trigger);
}

// Opens one attribute of every existing channel, in channel order, and
// stops at the first failure. Returns the path that failed, or nullptr.
const char *open_held_files(led &record, int led::*channel::*fd, char *led::*channel::*path)
{
    for (const channel &ch : channels) {
        if (!(record.*ch.exist))
            continue;
        const int opened = open(record.*(ch.*path), HELD_FILE_FLAGS);
        if (opened < 0)
            return record.*(ch.*path);
        record.*(ch.*fd) = opened;
    }
    return nullptr;
}

// Writes one text per existing channel, in channel order, and stops at
// the first failure.
void write_held_files(const led &record, int led::*channel::*fd, char *led::*channel::*path,
                      const char *const texts[3])
{
    for (int i = 0; i < 3; ++i) {
        const channel &ch = channels[i];
        if (!(record.*ch.exist))
            continue;
        // After plugin_exit the record keeps its exist flags but holds no file.
        if (!(record.*(ch.*path)))
            return;
        if (!write_attribute(record.*(ch.*fd), texts[i])) {
            log_message(LOG_ERR, "Could not write file %s", record.*(ch.*path));
            return;
        }
    }
}

void init_record(int index)
{
    led &record = leds[index];
    release_record(record);

    for (const channel &ch : channels) {
        record.*ch.brightness_path = attribute_path(record, ch, "brightness");
        struct stat status;
        record.*ch.exist = stat(record.*ch.brightness_path, &status) == 0;
    }
    if (const char *failed =
            open_held_files(record, &channel::brightness_fd, &channel::brightness_path))
        log_message(LOG_ERR, "Could not open file %s", failed);
    for (const channel &ch : channels) {
        if (record.*ch.exist)
            read_max_brightness(index, ch.name, &(record.*ch.max_brightness));
    }

    record.trigger_support = 1;
    record.trigger_active = 0;
    for (const channel &ch : channels)
        record.*ch.trigger_path = attribute_path(record, ch, "trigger");
    record.color = 0;
    if (const char *failed =
            open_held_files(record, &channel::trigger_fd, &channel::trigger_path)) {
        // Many LEDs have no trigger file: not an error.
        log_message(LOG_INFO, "Could not open file %s", failed);
        record.trigger_support = 0;
        release_trigger_files(record);
    }
}

} // namespace

LED_EXPORT void plugin_init(void)
{
    global_brightness = 255;
    for (int index = 0; leds[index].name; ++index)
        init_record(index);
}

LED_EXPORT void plugin_exit(void)
{
    for (int index = 0; leds[index].name; ++index)
        release_record(leds[index]);
}

void read_max_brightness(int index, const char *channel, int *destination)
{
    *destination = 255;

    char path[128];
    g_snprintf(path, sizeof path, PATH_FORMAT, leds[index].name, channel, "max_brightness");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log_message(LOG_ERR, "Could not open file %s(%s)", path, strerror(errno));
        return;
    }

    char text[16 + 1];
    const ssize_t length = read(fd, text, sizeof text - 1);
    if (length < 0) {
        log_message(LOG_ERR, "Read %s failed: %s", path, strerror(errno));
    } else {
        text[length] = '\0';
        const gint64 value = g_ascii_strtoll(text, nullptr, 10);
        if (value >= 1 && value <= 255)
            *destination = static_cast<int>(value);
    }
    close(fd);
}

unsigned scaled_brightness(int index, const channel &ch, unsigned component)
{
    return component * static_cast<uint32_t>(leds[index].*ch.max_brightness) / 255;
}

void write_brightness(int index, unsigned red, unsigned green, unsigned blue)
{
    const led &record = leds[index];
    const unsigned components[] = {red, green, blue};
    const char *texts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const channel &ch = channels[i];
        // A missing channel is never written, and its maximum never read.
        if (!(record.*ch.exist))
            continue;
        texts[i] = decimal_texts[scaled_brightness(index, ch, components[i])].digits;
    }
    write_held_files(record, &channel::brightness_fd, &channel::brightness_path, texts);
}

void write_trigger(int index, const char *red, const char *green, const char *blue)
{
    const led &record = leds[index];
    // Only the status mirror can ask this of a record without trigger files.
    if (!record.trigger_support) {
        log_message(LOG_ERR, "%sled no trigger support", record.name);
        return;
    }
    const char *const names[] = {red, green, blue};
    write_held_files(record, &channel::trigger_fd, &channel::trigger_path, names);
}
