// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "uleds_board.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/uleds.h>
#include <poll.h>
#include <unistd.h>

namespace {

using std::chrono::steady_clock;

// Generous: under plain emulation the guest's clock runs at the mercy of a
// busy host. Only a broken kernel or plug-in ever waits this long.
constexpr auto settle_limit = std::chrono::seconds(5);
// Bounds watch_blinking, which has to see two phases of a blink and not just one value settle.
constexpr auto blink_limit = std::chrono::seconds(20);

// The process ends here without unwinding, so no board destructor runs; the kernel closes the
// descriptors at exit.
[[noreturn]] void die(const std::string &what)
{
    std::printf("cannot %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

} // namespace

uleds_board::uleds_board(const std::vector<led_request> &requests)
{
    for (const led_request &wanted : requests) {
        // Without O_NONBLOCK, read_pending would block whenever the kernel has nothing new to
        // report.
        const int fd = open("/dev/uleds", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            die("open /dev/uleds");
        uleds_user_dev dev{};
        std::snprintf(dev.name, sizeof dev.name, "%s", wanted.name.c_str());
        dev.max_brightness = wanted.max_brightness;
        if (write(fd, &dev, sizeof dev) != static_cast<ssize_t>(sizeof dev))
            die("create " + wanted.name);
        // The -1 stands until the first read replaces it. The reference stays valid because a
        // std::map does not move its entries.
        led &l = leds[wanted.name] = {wanted.max_brightness, fd, -1};
        // The first read gives the value the LED was registered with.
        if (!read_pending(l))
            die("read the initial brightness of " + wanted.name);
    }
}

uleds_board::~uleds_board()
{
    for (auto &[name, l] : leds)
        close(l.fd);
}

bool uleds_board::has(const std::string &name) const
{
    return leds.count(name) != 0;
}

int uleds_board::max_brightness(const std::string &name) const
{
    return leds.at(name).max_brightness;
}

// The kernel hands out only its latest value, so several changes between two reads arrive as one.
// False means nothing new, and the stored brightness stays.
bool uleds_board::read_pending(led &l)
{
    int value = 0;
    if (read(l.fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        return false;
    l.brightness = value;
    return true;
}

int uleds_board::brightness(const std::string &name)
{
    led &l = leds.at(name);
    read_pending(l);
    return l.brightness;
}

std::set<std::string> uleds_board::take_changes()
{
    std::set<std::string> changed;
    // Reports already consumed by brightness() or await() do not count here.
    for (auto &[name, l] : leds)
        if (read_pending(l))
            changed.insert(name);
    return changed;
}

bool uleds_board::await(const std::string &name, int value)
{
    led &l = leds.at(name);
    const auto deadline = steady_clock::now() + settle_limit;
    read_pending(l);
    while (l.brightness != value && steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop check its deadline even if no report comes.
        pollfd wait{l.fd, POLLIN, 0};
        poll(&wait, 1, 100);
        read_pending(l);
    }
    return l.brightness == value;
}

std::set<int> uleds_board::watch_blinking(const std::string &name)
{
    led &l = leds.at(name);
    // Only new reports enter the set: an LED that stays steadily lit gives an empty set after the
    // time limit, while one blinking between 0 and 255 gives both values.
    std::set<int> seen;
    bool lit = false;
    bool dark = false;
    const auto deadline = steady_clock::now() + blink_limit;
    while (!(lit && dark) && steady_clock::now() < deadline) {
        pollfd wait{l.fd, POLLIN, 0};
        poll(&wait, 1, 100);
        if (read_pending(l)) {
            seen.insert(l.brightness);
            (l.brightness == 0 ? dark : lit) = true;
        }
    }
    return seen;
}

void uleds_board::unplug(const std::string &name)
{
    // The entry holds the descriptor, so it is closed first; erasing it then keeps the destructor
    // from closing it again. An unknown name throws from at().
    close(leds.at(name).fd);
    leds.erase(name);
}
