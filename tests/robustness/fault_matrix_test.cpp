// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Every kind of file failure at every channel position of one LED: what is
// logged, what the LED still gets, and that the LED after it in the table
// is served as if nothing had happened.
#include "plugin_fixture.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

const char *const colours[] = {"red", "green", "blue"};

// How far a write over the three channels of the faulty LED gets.
enum class reach {
    all,         // every channel
    before_only, // the channels before the faulty one; the faulty one logs
    nothing,     // no channel, and "batteryled no trigger support" is logged
};

struct fault {
    const char *name;
    void (fake_board::*make)(const std::string &, const std::string &);
    const char *attribute;
    int init_priority; // -1: plugin_init logs nothing
    // What plugin_init logs, given the faulty file's path.
    std::string (*init_message)(const std::string &path);
    bool maximum_lost; // the faulty channel is scaled to 255, not to its file
    reach brightness;
    reach trigger;
};

std::string no_message(const std::string &)
{
    return "";
}

const fault faults[] = {
    {"brightness_open", &fake_board::make_directory, "brightness", LOG_ERR,
     [](const std::string &path) { return "Could not open file " + path; }, false,
     reach::before_only, reach::all},
    {"trigger_open", &fake_board::remove, "trigger", LOG_INFO,
     [](const std::string &path) { return "Could not open file " + path; }, false, reach::all,
     reach::nothing},
    {"max_brightness_open", &fake_board::remove, "max_brightness", LOG_ERR,
     [](const std::string &path) {
         return "Could not open file " + path + "(" + strerror(ENOENT) + ")";
     },
     true, reach::all, reach::all},
    {"max_brightness_read", &fake_board::make_directory, "max_brightness", LOG_ERR,
     [](const std::string &path) { return "Read " + path + " failed: " + strerror(EISDIR); }, true,
     reach::all, reach::all},
    {"brightness_write", &fake_board::link_to_dev_full, "brightness", -1, no_message, false,
     reach::before_only, reach::all},
    {"trigger_write", &fake_board::link_to_dev_full, "trigger", -1, no_message, false, reach::all,
     reach::before_only},
};

// Descriptors of the process open on the board's files, as
// fake_board::open_files() counts them, and on /dev/full, where the write
// faults lead.
int board_files_open(const fake_board &board)
{
    const std::string some_file = board.real_path("battery:red", "brightness");
    const std::string devices = some_file.substr(0, some_file.find("battery:red"));
    int count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(fds)) {
            char link[300], target[PATH_MAX];
            snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
            const ssize_t n = readlink(link, target, sizeof target - 1);
            if (n <= 0)
                continue;
            const std::string path(target, static_cast<size_t>(n));
            count += path.rfind(devices, 0) == 0 || path == "/dev/full";
        }
        closedir(fds);
    }
    return count;
}

struct fault_case {
    const fault *kind;
    int position; // 0 red, 1 green, 2 blue
};

std::vector<fault_case> all_cases()
{
    std::vector<fault_case> cases;
    for (const fault &f : faults)
        for (int position = 0; position < 3; ++position)
            cases.push_back({&f, position});
    return cases;
}

void PrintTo(const fault_case &c, std::ostream *out)
{
    *out << c.kind->name << " at " << colours[c.position];
}

class fault_matrix : public plugin_test, public testing::WithParamInterface<fault_case> {
protected:
    const fault &kind = *GetParam().kind;
    const int position = GetParam().position;
    const std::string faulty_led = std::string("battery:") + colours[position];

    std::string faulty_path(const char *attribute) const
    {
        return sys_path(faulty_led, attribute);
    }

    // The writes a walk over battery's channels makes, and the message of
    // where it stops.
    void expect_walk(reach how_far, const char *attribute, const std::vector<std::string> &values,
                     std::vector<file_write> &writes, std::vector<log_line> &messages) const
    {
        for (int channel = 0; channel < 3; ++channel) {
            if (how_far == reach::nothing)
                break;
            if (how_far == reach::before_only && channel == position) {
                messages.push_back({LOG_ERR, "Could not write file " + faulty_path(attribute)});
                break;
            }
            writes.push_back({std::string("battery:") + colours[channel] + "/" + attribute,
                              values[static_cast<size_t>(channel)]});
        }
        if (how_far == reach::nothing)
            messages.push_back({LOG_ERR, "batteryled no trigger support"});
    }

    // Battery's channels scaled from a component: the file's maximum is
    // 100, the lost one 255.
    std::vector<std::string> scaled(unsigned component) const
    {
        std::vector<std::string> values;
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned max = kind.maximum_lost && channel == position ? 255 : 100;
            values.push_back(std::to_string(component * max / 255));
        }
        return values;
    }
};

TEST_P(fault_matrix, logs_exactly_and_keeps_serving_what_still_works)
{
    // sd comes after battery in the table: a walk over all LEDs must reach it.
    board.add_led("battery", "rgb", "100\n").add_led("sd");
    (board.*kind.make)(faulty_led, kind.attribute);
    plugin_init();
    if (kind.init_priority == -1)
        EXPECT_LOGGED();
    else
        EXPECT_LOGGED({kind.init_priority, kind.init_message(faulty_path(kind.attribute))});
    EXPECT_WRITES();

    forget();
    EXPECT_EQ(plugin_set_action(13, 6), 1); // sd blue
    EXPECT_WRITES({"sd:red/brightness", "0"}, {"sd:green/brightness", "0"},
                  {"sd:blue/brightness", "255"});
    EXPECT_LOGGED();

    std::vector<file_write> writes;
    std::vector<log_line> messages;
    forget();
    EXPECT_EQ(plugin_set_action(BATTERY, 0), 1);
    expect_walk(kind.brightness, "brightness", scaled(255), writes, messages);
    EXPECT_WRITES(writes);
    EXPECT_LOGGED(messages);

    writes.clear();
    messages.clear();
    forget();
    plugin_set_trigger(BATTERY, "timer", 0);
    expect_walk(kind.trigger, "trigger", {"timer", "timer", "timer"}, writes, messages);
    EXPECT_WRITES(writes);
    EXPECT_LOGGED(messages);

    // The redraw of every LED goes on past the faulty one.
    writes.clear();
    messages.clear();
    forget();
    plugin_set_global_brightness(51);
    expect_walk(kind.brightness, "brightness", scaled(51), writes, messages);
    writes.insert(
        writes.end(),
        {{"sd:red/brightness", "0"}, {"sd:green/brightness", "0"}, {"sd:blue/brightness", "51"}});
    EXPECT_WRITES(writes);
    EXPECT_LOGGED(messages);

    forget();
    plugin_set_trigger(13, "heartbeat", 2);
    EXPECT_WRITES({"sd:red/trigger", "none"}, {"sd:green/trigger", "heartbeat"},
                  {"sd:blue/trigger", "none"});
    EXPECT_LOGGED();

    EXPECT_GT(board_files_open(board), 0);
    plugin_exit();
    EXPECT_EQ(board_files_open(board), 0);
}

INSTANTIATE_TEST_SUITE_P(kinds_and_positions, fault_matrix, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<fault_case> &param) {
                             return std::string(param.param.kind->name) + "_at_" +
                                    colours[param.param.position];
                         });

} // namespace
