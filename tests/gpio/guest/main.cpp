// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Runs the host tool with the plug-in (arm64 or armhf, as the guest) on
// LEDs of the kernel's leds-gpio driver, and checks after each run both what
// the LED class holds and the level the GPIO controller drives on every
// line: a call of the plug-in must end as a level on a pin. Each run of the
// tool is a plugin_init and a plugin_exit; the kernel keeps the LEDs' state
// between runs.
#include "gpio_lines.h"
#include "ledhost_run.h"
#include "report.h"
#include "sysfs.h"
#include "syslog_sink.h"

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *controller = "9030000.pl061";

// The wiring of tests/gpio/leds.dtsi, written out again here as the
// independent check of it. Every LED of leds-gpio has maximum brightness 1.
struct wired_led {
    const char *name;
    // Offset from the controller's first line, the key of read_gpio_lines' map, not the kernel's
    // global number.
    int line;
    bool active_low;
};
const wired_led wiring[] = {{"power:red", 0, false},   {"power:green", 1, false},
                            {"power:blue", 2, false},  {"status:red", 4, false},
                            {"status:green", 5, true}, {"status:blue", 6, false},
                            {"mute:red", 7, false}};

using lit_leds = std::set<std::string>;
using messages = std::vector<std::string>;
using triggers_shown = std::vector<std::pair<std::string, std::string>>;

// A file that cannot be opened leaves the value at -1, which no check here expects, so a missing
// LED is reported instead of passing for a dark one.
int read_number(const std::string &led, const std::string &attribute)
{
    std::ifstream file(led_attribute_path(led, attribute));
    int value = -1;
    file >> value;
    return value;
}

std::string join(const messages &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "\"" : ", \"") + line + "\"";
    return "[" + text + "]";
}

// Every wired LED: brightness 1 and its line at the lit level if it is in
// `lit`, else brightness 0 and the dark level.
void check_panel(const std::string &what, const lit_leds &lit)
{
    // One reading of the lines serves all LEDs, and mismatches are gathered so that a single
    // failed check names them all.
    const std::map<int, gpio_line> lines = read_gpio_lines(controller);
    std::string wrong;
    for (const wired_led &led : wiring) {
        const bool on = lit.count(led.name) != 0;
        const int brightness = read_number(led.name, "brightness");
        if (brightness != (on ? 1 : 0))
            wrong += std::string(" ") + led.name + " holds " + std::to_string(brightness) + ";";
        const auto line = lines.find(led.line);
        // The first test also guards the iterator the second one uses. The level wanted is high
        // when exactly one of on and active_low holds: power:red lit is high, status:green lit is
        // low, status:green dark is high.
        if (line == lines.end() || !line->second.output)
            wrong += " line " + std::to_string(led.line) + " is not driven;";
        else if (line->second.high != (on != led.active_low))
            wrong += " line " + std::to_string(led.line) + " is " +
                     (line->second.high ? "high" : "low") + ";";
    }
    check(wrong.empty(), what, wrong);
}

// Levels of each LED's line over 1.5 s: the timer trigger's default
// period is one second.
void check_sampled(const std::string &what, const std::set<std::string> &blinking,
                   const lit_leds &steady_lit)
{
    std::set<int> offsets;
    for (const wired_led &led : wiring)
        offsets.insert(led.line);
    // Reads come at least 20 ms apart, so each 500 ms half of a blink is read up to about 25 times
    // and a toggling line shows both its levels.
    const std::map<int, std::set<bool>> seen = sample_levels(controller, offsets, 1500);
    std::string wrong;
    for (const wired_led &led : wiring) {
        const auto levels = seen.find(led.line);
        // A blinking line must have shown both levels and a steady one a single level. For
        // status:green, active low and dark, 0 != true gives true: it must stay high.
        const std::set<bool> expected =
            blinking.count(led.name) ? std::set<bool>{false, true}
                                     : std::set<bool>{steady_lit.count(led.name) != led.active_low};
        if (levels == seen.end() || levels->second != expected) {
            wrong += std::string(" ") + led.name + " line " + std::to_string(led.line) + " took";
            if (levels != seen.end())
                for (bool high : levels->second)
                    wrong += high ? " high" : " low";
            wrong += ";";
        }
    }
    check(wrong.empty(), what, wrong);
}

void check_triggers(const triggers_shown &expected)
{
    std::string what;
    std::string wrong;
    for (const auto &[led, trigger] : expected) {
        what += (what.empty() ? "" : ", ") + led + " shows [" + trigger + "]";
        const std::string shown = active_trigger(led);
        if (shown != trigger)
            wrong += " " + led + " shows [" + shown + "];";
    }
    check(wrong.empty(), what, wrong);
}

// Takes the messages logged since the last take and compares them whole and in order, so an empty
// `expected` asserts that the run logged nothing. Call it before the next run starts, or the
// messages of the two would mix.
void check_run(syslog_sink &log, const ledhost_run &run, int exit_status, const messages &expected)
{
    const messages logged = log.take();
    std::string detail;
    if (run.exit_status != exit_status)
        detail += "exit status " + std::to_string(run.exit_status) + "; ";
    if (logged != expected)
        detail += "logged " + join(logged);
    check(detail.empty(),
          "ledhost exits with " + std::to_string(exit_status) + " and logs " + join(expected),
          detail);
}

// Must come before the other groups: it checks the wiring they rely on, and its panel check
// expects the LEDs other than power:green to be dark already, since nothing here turns them off.
void start(syslog_sink &log)
{
    const std::map<int, gpio_line> lines = read_gpio_lines(controller);
    std::string wrong;
    for (const wired_led &led : wiring) {
        const auto line = lines.find(led.line);
        if (line == lines.end() || line->second.consumer != led.name ||
            line->second.active_low != led.active_low)
            wrong += " line " + std::to_string(led.line) + ";";
        const int max_brightness = read_number(led.name, "max_brightness");
        if (max_brightness != 1)
            wrong += std::string(" ") + led.name + " max_brightness " +
                     std::to_string(max_brightness) + ";";
    }
    check(wrong.empty(), "leds-gpio holds each line for its LED, with maximum brightness 1", wrong);

    // Lit as a boot loader may leave it.
    write_file(led_attribute_path("power:green", "brightness"), "1");
    check_run(log, run_ledhost("panel"), 0, {});
    check_panel("plugin_init and plugin_exit leave every LED and line as they were",
                {"power:green"});
}

// Names the three LEDs that have wired channels; an LED added to wiring needs its name here too,
// or from_dark would leave it lit.
const std::string all_off = "set power off, set status off, set mute off";

// Each case starts from a dark panel whatever the one before left.
std::string from_dark(const std::string &commands)
{
    // The prefix joins the case's commands in one run of the tool, so both act within the same
    // plugin_init: "set mute red" becomes "set power off, set status off, set mute off, set mute
    // red".
    return all_off + ", " + commands;
}

void colours(syslog_sink &log)
{
    struct colour_case {
        const char *commands;
        lit_leds lit;
        const char *what;
    };
    // `lit` names every channel that must be lit; check_panel requires the rest of the wiring to
    // be dark. With a maximum of 1 an LED has no step between dark and lit, so the cases that end
    // at 200 expect dark and the one that returns to 255 expects all three channels.
    const colour_case cases[] = {
        {"set power red", {"power:red"}, "red on power drives the red line high, the others low"},
        {"set power cyan, set mute red",
         {"power:green", "power:blue", "mute:red"},
         "cyan on power and red on mute"},
        {"set status green", {"status:green"}, "green on status drives its active-low line low"},
        {"set 1 magenta",
         {"status:red", "status:blue"},
         "identifier 1 lights status, and its mirror to the absent status2 logs nothing"},
        {"set 1 white, set 21 blue", {"status:blue"}, "identifier 21 drives status alone"},
        {"set power white, brightness 200", {}, "global brightness 200 darkens an on/off LED"},
        {"brightness 200, set power white", {}, "a colour at 200 leaves an on/off LED dark"},
        {"set power white, brightness 200, brightness 255",
         {"power:red", "power:green", "power:blue"},
         "back at 255 the redraw lights it again"},
        {"brightness 0, set mute red, brightness 255",
         {"mute:red"},
         "a colour set at 0 lights on the rise from 0"},
    };
    for (const colour_case &c : cases) {
        check_run(log, run_ledhost(from_dark(c.commands)), 0, {});
        check_panel(c.what, c.lit);
    }
}

// The order counts, as check_run compares the list as a sequence: three flags, then the summary,
// which for "sata" is "sataled not present".
messages not_present(const std::string &name)
{
    return {"leds[" + name + "].red_exist = 0", "leds[" + name + "].green_exist = 0",
            "leds[" + name + "].blue_exist = 0", name + "led not present"};
}

void absent_leds(syslog_sink &log)
{
    // Leaves one LED lit so that the panel check at the end would notice a call that darkens its
    // line as well as one that lights another. The messages of this run are taken and dropped, so
    // that the first case sees only its own.
    run_ledhost(from_dark("set power green"));
    log.take();
    struct absent_case {
        const char *commands;
        const char *printed;
        messages logged;
    };
    const absent_case cases[] = {
        {"set status2 red", "plugin_set_action(20, 3) = 0", not_present("status2")},
        {"set 22 red", "plugin_set_action(22, 3) = 0", not_present("status2")},
        {"set network green", "plugin_set_action(3, 2) = 0", not_present("network")},
        {"set sata white", "plugin_set_action(19, 0) = 0", not_present("sata")},
        {"set wireless red", "plugin_set_action(4, 3) = 0", {"wirelessled not present"}},
        {"network on", "plugin_set_networkled_mode(1) = 0", {"networkled not present"}},
        {"trigger default timer red", "plugin_set_trigger(0, \"timer\", 3)",
         not_present("default")},
    };
    // Each call answers 0 or logs an error: ledhost fails it.
    for (const absent_case &c : cases) {
        // Run without from_dark, which would put out power:green before the check at the end.
        const ledhost_run run = run_ledhost(c.commands);
        check(run.printed(c.printed), std::string("ledhost reports ") + c.printed);
        check_run(log, run, 1, c.logged);
    }
    check_panel("calls on absent LEDs change no line", {"power:green"});
}

void triggers(syslog_sink &log)
{
    struct trigger_case {
        const char *commands;
        triggers_shown shown;
        std::set<std::string> blinking;
        lit_leds steady_lit;
        const char *what;
    };
    // A new run must start at full global brightness: the case after "brightness 40" does not set
    // it, yet expects mute to be lit.
    const trigger_case cases[] = {
        {"trigger mute timer red, trigger status timer blue",
         {{"mute:red", "timer"}, {"status:red", "none"}, {"status:blue", "timer"}},
         {"mute:red", "status:blue"},
         {},
         "the timer toggles the lines of mute and of status blue alone"},
        {"trigger mute timer red, brightness 0",
         {{"mute:red", "none"}},
         {},
         {},
         "brightness 0 makes the kernel drop the timer: mute's line stays low"},
        {"trigger mute timer red, brightness 0, brightness 40",
         {{"mute:red", "timer"}},
         {"mute:red"},
         {},
         "the rise from 0 gives the timer back: mute's line toggles"},
        {"trigger mute timer red, set mute red",
         {{"mute:red", "none"}},
         {},
         {"mute:red"},
         "plugin_set_action takes mute back from the timer: its line stays high"},
        // At 128 the redraw writes 0 to an LED of maximum 1, and the kernel
        // drops its trigger: the return to 255 must give it back.
        {"trigger mute timer red, brightness 128, brightness 255",
         {{"mute:red", "timer"}},
         {"mute:red"},
         {},
         "after 255, 128, 255 mute's line toggles again"},
    };
    for (const trigger_case &c : cases) {
        check_run(log, run_ledhost(from_dark(c.commands)), 0, {});
        // ledhost has exited by now, so the trigger and the toggling seen here are the kernel's
        // own, kept after plugin_exit.
        check_triggers(c.shown);
        check_sampled(c.what, c.blinking, c.steady_lit);
    }
    // The last case leaves mute on the timer, and restart() does not begin with all_off.
    run_ledhost(all_off);
}

void restart(syslog_sink &log)
{
    check_run(log, run_ledhost("set power blue, set status red, set mute red"), 0, {});
    check_panel("one run lights an LED of each name", {"power:blue", "status:red", "mute:red"});
    // The second process must put out channels it did not light itself: power goes from blue to
    // green, status from red to blue, mute to dark, and no channel of the first run may stay lit.
    check_run(log, run_ledhost("set power green, set status blue, set mute off"), 0, {});
    check_panel("a new plugin_init finds the same LEDs and changes each of them",
                {"power:green", "status:blue"});
}

} // namespace

int main()
{
    // Comes first because every read of a line needs debugfs; the sink exists before the first run
    // of the tool, whose messages check_run takes from it.
    mount_debugfs();
    syslog_sink log;
    start(log);
    colours(log);
    absent_leds(log);
    triggers(log);
    restart(log);
    return finish_report();
}
