// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "gpio_lines.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <thread>

namespace {

constexpr const char *debugfs = "/sys/kernel/debug";

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// " gpio-509 (                    |status:green        ) out lo ACTIVE LOW"
bool parse_line(const std::string &text, int &number, gpio_line &line)
{
    // Without a bar the second search starts at npos and finds nothing either, so the npos test
    // below refuses the text before any substr.
    const size_t bar = text.find('|');
    const size_t close = text.find(')', bar);
    if (text.rfind(" gpio-", 0) != 0 || bar == std::string::npos || close == std::string::npos)
        return false;
    // For the line shown above: 509, consumer "status:green", output true, high false, active_low
    // true.
    number = std::atoi(text.c_str() + 6);
    line.consumer = trimmed(text.substr(bar + 1, close - bar - 1));
    std::istringstream words(text.substr(close + 1));
    std::string direction, level;
    words >> direction >> level;
    line.output = direction == "out";
    line.high = level == "hi";
    // Searched from the parenthesis on, so that a consumer's name cannot pass for the polarity.
    line.active_low = text.find("ACTIVE LOW", close) != std::string::npos;
    return true;
}

} // namespace

void mount_debugfs()
{
    // EBUSY means that debugfs is mounted there already, which serves as well.
    if (mount("debugfs", debugfs, "debugfs", 0, nullptr) != 0 && errno != EBUSY) {
        std::printf("cannot mount debugfs: %s\n", std::strerror(errno));
        std::exit(2);
    }
}

std::map<int, gpio_line> read_gpio_lines(const std::string &device)
{
    std::ifstream file(std::string(debugfs) + "/gpio");
    std::map<int, gpio_line> lines;
    int base = -1; // of the controller being read, -1 while it is another one
    for (std::string text; std::getline(file, text);) {
        // "gpiochip0: GPIOs 504-511, parent: amba/9030000.pl061, 9030000.pl061:"
        if (text.rfind("gpiochip", 0) == 0) {
            const size_t range = text.find("GPIOs ");
            // The slash and comma around the name make it match whole: "pl061" alone does not
            // match.
            const bool ours = text.find("/" + device + ",") != std::string::npos;
            // Reads 504 from "504-511", as atoi stops at the dash.
            base = ours && range != std::string::npos ? std::atoi(text.c_str() + range + 6) : -1;
            continue;
        }
        int number = 0;
        gpio_line line;
        // Keyed by offset: with base 504, gpio-509 becomes 5.
        if (base >= 0 && parse_line(text, number, line))
            lines[number - base] = line;
    }
    return lines;
}

std::map<int, std::set<bool>> sample_levels(const std::string &device, const std::set<int> &offsets,
                                            int milliseconds)
{
    std::map<int, std::set<bool>> seen;
    // Only the sleeps are counted, so reading adds to the time: 1500 gives 75 samples over
    // somewhat more than 1.5 s.
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20) {
        const std::map<int, gpio_line> lines = read_gpio_lines(device);
        for (int offset : offsets) {
            const auto line = lines.find(offset);
            // A line absent from one reading adds no level; one absent from each has no entry in
            // the result.
            if (line != lines.end())
                seen[offset].insert(line->second.high);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}
