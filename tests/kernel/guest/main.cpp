// Runs the plug-in on LEDs that the kernel itself creates and checks what
// the kernel holds after each step: the brightness its LED core gave each
// LED and the trigger each LED's trigger file shows.
#include "plugin.h"
#include "report.h"
#include "sysfs.h"
#include "syslog_sink.h"
#include "uleds_board.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Host identifiers (equal to record indexes but for the two aliases).
enum : int { STATUS = 1, POWER = 2, NETWORK = 3, WIRELESS = 4, BATTERY = 10, SATA = 19 };
enum : int { STATUS_ALONE = 21 };
// Colour codes.
enum : int { WHITE = 0, OFF = 1, GREEN = 2, RED = 3, YELLOW = 5, BLUE = 6 };

const char *const record_names[] = {
    "default",   "status",    "power",      "network", "wireless",      "audioconnector",
    "tally",     "amplifier", "indication", "dummy",   "battery",       "wifi",
    "mute",      "sd",        "helmet",     "charge",  "recording_top", "recording_front",
    "operation", "sata",      "status2"};

struct channel_fields {
    const char *name;
    int led::*exist;
    int led::*max_brightness;
};
const channel_fields channels[] = {{"red", &led::red_exist, &led::red_max_brightness},
                                   {"green", &led::green_exist, &led::green_max_brightness},
                                   {"blue", &led::blue_exist, &led::blue_max_brightness}};

// After the demonstration board: RGB LEDs, a dimmer battery LED (maximum
// 100), an on/off sata LED (maximum 1); the other LEDs are absent.
const std::vector<uleds_board::led_spec> demo_board = {
    {"status:red", 255},     {"status:green", 255},     {"status:blue", 255},
    {"status2:red", 255},    {"status2:green", 255},    {"status2:blue", 255},
    {"power:red", 255},      {"power:green", 255},      {"network:red", 255},
    {"network:green", 255},  {"network:blue", 255},     {"wireless:red", 255},
    {"wireless:green", 255}, {"battery:red", 100},      {"battery:green", 100},
    {"sata:green", 1},       {"recording_top:red", 255}};

const char *const status_leds[] = {"status:red", "status:green", "status:blue"};

using values = std::vector<std::pair<std::string, int>>;
using triggers = std::vector<std::pair<std::string, std::string>>;
using messages = std::vector<std::string>;

struct rig {
    uleds_board board{demo_board};
    syslog_sink log;
    plugin lib{"/guest/libled_lib.so.1"};
};

std::string join(const messages &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "\"" : ", \"") + line + "\"";
    return "[" + text + "]";
}

void check_values(rig &r, const std::string &what, const values &expected)
{
    std::string wrong;
    for (const auto &[name, value] : expected)
        if (!r.board.await(name, value))
            wrong += " " + name + " holds " + std::to_string(r.board.brightness(name)) + ", not " +
                     std::to_string(value) + ";";
    check(wrong.empty(), what, wrong);
}

void check_triggers(const std::string &what, const triggers &expected)
{
    std::string wrong;
    for (const auto &[name, trigger] : expected) {
        const std::string shown = active_trigger(name);
        if (shown != trigger)
            wrong += " " + name + " shows [" + shown + "], not [" + trigger + "];";
    }
    check(wrong.empty(), what, wrong);
}

void check_logged(rig &r, const std::string &what, const messages &expected)
{
    const messages logged = r.log.take();
    check(logged == expected, what, logged == expected ? "" : "logged " + join(logged));
}

void check_nothing_written(rig &r, const std::string &what)
{
    std::string changed;
    for (const std::string &name : r.board.take_changes())
        changed += " " + name;
    check(changed.empty(), what, changed.empty() ? "" : "changed:" + changed);
}

// The table plugin_init filled holds exactly the channels of the board,
// with the maxima the kernel gave them.
void check_table(rig &r, const std::string &what)
{
    std::string wrong;
    for (int index = 0; index < 21; ++index) {
        const led &record = r.lib.leds[index];
        for (const channel_fields &ch : channels) {
            const std::string name = std::string(record_names[index]) + ":" + ch.name;
            const bool created = r.board.has(name);
            if ((record.*ch.exist != 0) != created)
                wrong += " " + name + (created ? " missed;" : " found but absent;");
            else if (created && record.*ch.max_brightness != r.board.max_brightness(name))
                wrong += " " + name + " maximum " + std::to_string(record.*ch.max_brightness) + ";";
        }
    }
    check(wrong.empty(), what, wrong);
}

void start(rig &r)
{
    r.lib.init();
    check_table(r, "plugin_init finds exactly the created channels and their maxima");
    check_nothing_written(r, "plugin_init writes no brightness");
    check_triggers("plugin_init leaves every trigger as the kernel had it",
                   {{"status:red", "none"}, {"power:green", "none"}, {"battery:red", "none"}});
    check_logged(r, "plugin_init logs nothing", {});
}

void colours(rig &r)
{
    check(r.lib.set_action(STATUS, WHITE) == 1, "plugin_set_action(1, 0) is handled");
    check_values(r, "white on status and its mirror status2 at 255",
                 {{"status:red", 255},
                  {"status:green", 255},
                  {"status:blue", 255},
                  {"status2:red", 255},
                  {"status2:green", 255},
                  {"status2:blue", 255}});
    r.lib.set_action(BATTERY, YELLOW);
    check_values(r, "yellow on battery arrives scaled to its maximum 100",
                 {{"battery:red", 100}, {"battery:green", 100}});
    r.lib.set_action(SATA, GREEN);
    check_values(r, "green on sata arrives as its maximum 1", {{"sata:green", 1}});
    r.lib.set_action(POWER, RED);
    check_values(r, "red on power lights red only", {{"power:red", 255}, {"power:green", 0}});
    r.lib.set_global_brightness(200);
    check_values(r, "global brightness 200 redraws every LED scaled to its maximum",
                 {{"status:red", 200},
                  {"battery:red", 78},
                  {"battery:green", 78},
                  {"sata:green", 0},
                  {"power:red", 200}});
    check_values(r, "status2 is redrawn from its own colour, which the mirror left 0",
                 {{"status2:red", 0}, {"status2:green", 0}, {"status2:blue", 0}});
    r.lib.set_global_brightness(255);
    check_logged(r, "colours log nothing", {});
}

void check_blinking(rig &r, const std::string &name, int lit)
{
    const std::set<int> seen = r.board.watch_blinking(name);
    std::string shown;
    for (int value : seen)
        shown += " " + std::to_string(value);
    check(seen == std::set<int>{0, lit}, name + " blinks between " + std::to_string(lit) + " and 0",
          "took" + shown);
}

void triggers_and_dimming(rig &r)
{
    r.lib.set_trigger(STATUS_ALONE, "timer", WHITE);
    r.lib.set_trigger(POWER, "heartbeat", RED);
    check_triggers("plugin_set_trigger hands the masked channels to the kernel's triggers",
                   {{"status:red", "timer"},
                    {"status:green", "timer"},
                    {"status:blue", "timer"},
                    {"status2:red", "none"},
                    {"power:red", "heartbeat"},
                    {"power:green", "none"}});
    check_blinking(r, "status:red", 255);

    r.lib.set_global_brightness(0);
    values dark;
    for (const auto &spec : demo_board)
        dark.emplace_back(spec.name, 0);
    check_values(r, "global brightness 0 darkens every LED", dark);
    check_triggers("brightness 0 makes the kernel drop the triggers",
                   {{"status:red", "none"}, {"status:blue", "none"}, {"power:red", "none"}});

    r.lib.set_global_brightness(40);
    check_triggers("the rise from 0 gives the triggers back", {{"status:red", "timer"},
                                                               {"status:green", "timer"},
                                                               {"status:blue", "timer"},
                                                               {"power:red", "heartbeat"},
                                                               {"power:green", "none"}});
    check_values(r, "the rise from 0 redraws the others at 40",
                 {{"battery:red", 15}, {"sata:green", 0}});
    check_blinking(r, "status:blue", 40);

    r.lib.set_action(STATUS_ALONE, OFF);
    r.lib.set_action(POWER, OFF);
    check_triggers("plugin_set_action takes the LEDs back from their triggers",
                   {{"status:red", "none"}, {"status:blue", "none"}, {"power:red", "none"}});
    check_values(r, "and shows their colour",
                 {{"status:red", 0}, {"status:green", 0}, {"status:blue", 0}, {"power:red", 0}});
    check_logged(r, "triggers and dimming log nothing", {});
}

void unknown_triggers(rig &r)
{
    check(r.lib.set_networkled_mode(1) == 1, "plugin_set_networkled_mode(1) is handled");
    check_logged(r, "network_red fails on the first channel and the others are not written",
                 {"Could not write file /sys/class/leds/network:red/trigger"});
    check(write_file(led_attribute_path("network:red", "trigger"), "network_red") == EINVAL,
          "the kernel refuses network_red with EINVAL");
    check_triggers("the network LED keeps no trigger",
                   {{"network:red", "none"}, {"network:green", "none"}, {"network:blue", "none"}});

    check(r.lib.set_action(WIRELESS, YELLOW) == 1, "plugin_set_action(4, 5) is handled");
    check_logged(r, "wireless_red fails on the first channel and green is not written",
                 {"Could not write file /sys/class/leds/wireless:red/trigger"});
    check(write_file(led_attribute_path("wireless:green", "trigger"), "wireless_green") == EINVAL,
          "the kernel refuses wireless_green with EINVAL");

    check(r.lib.set_networkled_mode(0) == 1, "plugin_set_networkled_mode(0) is handled");
    check_logged(r, "switching the network triggers off logs nothing", {});
}

void hot_unplug(rig &r)
{
    const std::string gone = "battery:red";
    const int probe = open(led_attribute_path(gone, "brightness").c_str(), O_WRONLY | O_CLOEXEC);
    r.board.unplug(gone);
    check(!led_directory_exists(gone), "closing its /dev/uleds descriptor removes " + gone);
    errno = 0;
    const bool refused = write(probe, "1", 1) < 0 && errno == ENODEV;
    check(refused, "a write to a file of the removed LED fails with ENODEV",
          refused ? "" : std::strerror(errno));
    close(probe);

    r.board.take_changes(); // the reports of earlier steps
    check(r.lib.set_action(BATTERY, BLUE) == 1, "plugin_set_action(10, 6) is handled");
    check_logged(r, "the write to the removed channel is logged",
                 {"Could not write file /sys/class/leds/battery:red/brightness"});
    check_nothing_written(r, "battery:green after the failed red is not written");
    check(r.lib.set_action(NETWORK, GREEN) == 1, "plugin_set_action(3, 2) is handled");
    check_values(r, "the other LEDs are still served", {{"network:green", 40}, {"network:red", 0}});
    check_logged(r, "serving the others logs nothing", {});
}

void restart(rig &r)
{
    r.lib.exit();
    r.lib.init();
    check_table(r, "plugin_exit and plugin_init find the board without the removed LED");
    check_nothing_written(r, "the new plugin_init writes no brightness");
    check_logged(r, "the new plugin_init logs nothing", {});
    r.lib.set_action(BATTERY, GREEN);
    check_values(r, "the new table serves battery:green at brightness 255",
                 {{"battery:green", 100}});
    r.lib.exit();
}

} // namespace

int main()
{
    rig r;
    start(r);
    colours(r);
    triggers_and_dimming(r);
    unknown_triggers(r);
    hot_unplug(r);
    restart(r);
    return finish_report();
}
