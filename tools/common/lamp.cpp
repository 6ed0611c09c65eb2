// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/lamp.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace {

// Indexed by `channel`, so the order must stay that of the enum.
constexpr std::string_view CHANNEL_SUFFIX[CHANNEL_MAX] = {":red", ":green", ":blue"};

} // namespace

unsigned char channel_level(uint64_t brightness, uint64_t max)
{
    if (max == 0)
        return 0;
    uint64_t b = brightness < max ? brightness : max;
    // Exact for every maximum a kernel LED can have (an unsigned int); a
    // larger one is scaled down first, so that 255 times it fits 64 bits.
    while (max > UINT64_MAX / 255) {
        // Halving both keeps their ratio, but for the bits shifted out.
        b >>= 1;
        max >>= 1;
    }
    // Adding half of max rounds to the nearest step instead of down: 2 of 3 is (510 + 1) / 3 =
    // 170. A very low level can still come out dark: 1 of 1000 is (255 + 500) / 1000 = 0.
    return static_cast<unsigned char>((b * 255 + max / 2) / max);
}

uint32_t colour_value(const rgb &c)
{
    return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
}

std::string colour_hex(uint32_t colour)
{
    // Holds "#", six digits and the closing null; the mask below keeps a larger value from needing
    // more digits.
    char text[8];
    snprintf(text, sizeof text, "#%06x", colour & 0xffffffu);
    return text;
}

std::string colour_label(const rgb &c)
{
    static const char *const names[8] = {"off",  "red",     "green", "yellow",
                                         "blue", "magenta", "cyan",  "white"};
    // The names are indexed by one bit a channel: red 1, green 2, blue 4, so red with green is 3,
    // "yellow". Any level above 0 counts as lit, however dim.
    const unsigned lit = (c.red ? 1u : 0u) | (c.green ? 2u : 0u) | (c.blue ? 4u : 0u);
    return colour_hex(colour_value(c)) + " " + names[lit];
}

// The names "power:red", "status", "power:blue" give two lamps: power with LEDs {0, -1, 2} and
// status, a single one, with {1, 1, 1}.
std::vector<lamp> lamps_of(const std::vector<std::string> &led_names)
{
    std::vector<lamp> lamps;
    std::unordered_map<std::string, size_t> by_name;
    for (size_t i = 0; i < led_names.size(); ++i) {
        const std::string &name = led_names[i];
        size_t channel = CHANNEL_MAX;
        std::string lamp_name = name;
        for (size_t c = 0; c < CHANNEL_MAX; ++c) {
            const std::string_view suffix = CHANNEL_SUFFIX[c];
            // The name must be longer than the suffix: a LED called just ":red" stays a single
            // lamp instead of a channel of a lamp without a name.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                channel = c;
                lamp_name = name.substr(0, name.size() - suffix.size());
            }
        }
        // A single lamp keeps its kernel name, so that it never merges with
        // the channels of a lamp of the same name.
        const std::string key = channel == CHANNEL_MAX ? "\n" + name : lamp_name;
        // lamps.size() is the index a new lamp is about to get; for a key already there, emplace
        // changes nothing and gives the index stored earlier.
        const auto [found, added] = by_name.emplace(key, lamps.size());
        if (added) {
            lamps.emplace_back();
            lamps.back().name = lamp_name;
        }
        lamp &l = lamps[found->second];
        if (channel == CHANNEL_MAX) {
            l.single = true;
            l.led = {static_cast<int>(i), static_cast<int>(i), static_cast<int>(i)};
        } else if (l.led[channel] < 0) {
            // Should a channel's name come twice, the first LED keeps the channel.
            l.led[channel] = static_cast<int>(i);
        }
    }
    return lamps;
}

rgb lamp_colour(const lamp &l, const std::vector<level> &levels)
{
    // Channels the lamp lacks stay 0. A single lamp reads the same LED three times, which gives
    // equal parts: white, or a grey when dimmed.
    unsigned char value[CHANNEL_MAX] = {};
    for (size_t c = 0; c < CHANNEL_MAX; ++c) {
        if (l.led[c] >= 0)
            value[c] = channel_level(levels[static_cast<size_t>(l.led[c])].brightness,
                                     levels[static_cast<size_t>(l.led[c])].max);
    }
    return {value[RED], value[GREEN], value[BLUE]};
}

std::string lamp_triggers(const lamp &l, const std::vector<std::string> &trigger)
{
    std::string text;
    // A single lamp has one LED in all channels, so looking at the first is enough.
    for (size_t c = 0; c < (l.single ? 1 : CHANNEL_MAX); ++c) {
        if (l.led[c] < 0)
            continue;
        const std::string &name = trigger[static_cast<size_t>(l.led[c])];
        // Both sides are wrapped in separators so that only whole names match: "heart" is not
        // taken for a repeat of "heartbeat".
        if (name.empty() || (", " + text + ", ").find(", " + name + ", ") != std::string::npos)
            continue;
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}
