// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The guest's side of the differential test: makes the LEDs of the board
// description with the kernel's own LED core (through /dev/uleds), runs the
// observation script on them and frames its output for the host to cut out.
#include "uleds_board.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The board file's LED groups and their max_brightness (255 when unset):
// all that a kernel LED made through uleds can be given.
std::vector<uleds_board::led_request> leds_of(const char *path)
{
    std::vector<uleds_board::led_request> leds;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (name != "board")
                leds.push_back({name, 255});
        } else if (line.rfind("max_brightness=", 0) == 0 && !leds.empty()) {
            leds.back().max_brightness = std::atoi(line.c_str() + 15);
        }
    }
    return leds;
}

} // namespace

int main()
{
    const std::vector<uleds_board::led_request> requests = leds_of("/guest/board.ini");
    uleds_board board(requests);
    std::printf("--- observations begin\n");
    std::fflush(stdout);
    const int status = std::system("/bin/sh /guest/observe.sh /guest/file_observer");
    std::printf("--- observations end\n");
    const bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%d passed, %d failed\n", ran ? 1 : 0, ran ? 0 : 1);
    return ran ? 0 : 1;
}
