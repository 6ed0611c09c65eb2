#pragma once

#include <string>

// A /sys/class/leds of this process's own: a tmpfs over /sys/class in a
// private user and mount namespace, holding plain files. No preload sits
// between the plug-in and the kernel, so every system call it makes is its
// own. Throws std::system_error when the namespace cannot be made.
void enter_private_sysfs();

// Kernel LEDs "NAME:red" and so on, with brightness, max_brightness and
// trigger files.
class private_board {
public:
    // Starts from an empty /sys/class/leds.
    private_board();

    // The channels "r", "g", "b" named in `channels` of LED `name`.
    private_board &add_led(const std::string &name, const std::string &channels = "rgb");
    // Every LED of the plug-in's table with every channel: 63 channels.
    private_board &add_full();
};
