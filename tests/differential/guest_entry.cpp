// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The guest's side of the differential test: makes the LEDs of the board
// description with the kernel's own LED core (through /dev/uleds), captures
// them as a board (capture.sh), runs the observation script on them,
// unplugging those it names (unplug.sh), and frames its output for the
// host to cut out; then makes the demonstration board's LEDs and samples
// the example host service on them (sample.sh).
#include "uleds_board.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

struct described_led {
    uleds_board::led_request request;
    std::string brightness; // the board's starting brightness, or empty
};

// The board file's LED groups, their max_brightness (255 when unset) and
// starting brightness: all that a kernel LED made through uleds can be
// given.
std::vector<described_led> leds_of(const char *path)
{
    std::vector<described_led> leds;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (name != "board")
                leds.push_back({{name, 255}, ""});
        } else if (line.rfind("max_brightness=", 0) == 0 && !leds.empty()) {
            leds.back().request.max_brightness = std::atoi(line.c_str() + 15);
        } else if (line.rfind("brightness=", 0) == 0 && !leds.empty()) {
            leds.back().brightness = line.substr(11);
        }
    }
    return leds;
}

std::vector<uleds_board::led_request> requests_of(const std::vector<described_led> &leds)
{
    std::vector<uleds_board::led_request> requests;
    for (const described_led &led : leds)
        requests.push_back(led.request);
    return requests;
}

// unplug.sh names an LED on UNPLUG_REQUESTS, one a line, and waits for
// the answer on UNPLUG_ANSWERS, given once the kernel has removed it.
constexpr const char *UNPLUG_REQUESTS = "/tmp/unplug";
constexpr const char *UNPLUG_ANSWERS = "/tmp/unplugged";

// Unplugs the LEDs named until an empty line.
void serve_unplugs(uleds_board &board)
{
    for (;;) {
        std::string name;
        std::ifstream requests(UNPLUG_REQUESTS);
        std::getline(requests, name);
        if (name.empty())
            return;
        board.unplug(name);
        std::ofstream(UNPLUG_ANSWERS) << "unplugged\n";
    }
}

bool run(const char *command)
{
    const int status = std::system(command);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    int passed = 0;
    int failed = 0;
    {
        uleds_board board(requests_of(leds_of("/guest/board.ini")));
        (run("/bin/sh /guest/capture.sh") ? passed : failed)++;
        mkfifo(UNPLUG_REQUESTS, 0600);
        mkfifo(UNPLUG_ANSWERS, 0600);
        std::thread unplugs(serve_unplugs, std::ref(board));
        std::printf("--- observations begin\n");
        std::fflush(stdout);
        const bool observed =
            run("/bin/sh /guest/observe.sh /guest/file_observer '/bin/sh /guest/unplug.sh'");
        std::printf("--- observations end\n");
        std::ofstream(UNPLUG_REQUESTS) << "\n";
        unplugs.join();
        (observed ? passed : failed)++;
    }
    {
        // The demonstration board as it starts: its power LED lit.
        const std::vector<described_led> demo = leds_of("/guest/demo.ini");
        uleds_board board(requests_of(demo));
        for (const described_led &led : demo) {
            if (!led.brightness.empty())
                std::ofstream("/sys/class/leds/" + led.request.name + "/brightness")
                    << led.brightness;
        }
        (run("/bin/sh /guest/sample.sh") ? passed : failed)++;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
