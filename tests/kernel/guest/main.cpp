// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Runs the host tool with the plug-in on LEDs that the kernel itself
// creates, and checks what the kernel holds after each run: the brightness
// its LED core gave each LED and the trigger each LED's trigger file shows.
// Each run of the tool is a plugin_init and a plugin_exit; the kernel keeps
// the LEDs' state from one run to the next.
#include "ledhost_run.h"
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

// The index is the identifier that plugin_set_action takes: 2 is "power", 10 is "battery", 12 is
// "mute". The list ends at 20, so identifier 21 needs a mapping of its own in start.
const char *const record_names[] = {
    "default",   "status",    "power",      "network", "wireless",      "audioconnector",
    "tally",     "amplifier", "indication", "dummy",   "battery",       "wifi",
    "mute",      "sd",        "helmet",     "charge",  "recording_top", "recording_front",
    "operation", "sata",      "status2"};
// The order matters, as an LED with n channels gets the first n of these names.
const char *const channel_names[] = {"red", "green", "blue"};

// After boards/demo.ini: mostly RGB LEDs at maximum 255, a battery LED
// dimmer than the others (maximum 100), an on/off mute LED (maximum 1);
// "default", "amplifier", "dummy", "wifi", "helmet" and "sata" absent. The
// kernel gives every LED its trigger file.
struct fitted_led {
    const char *name;
    int channels; // red; red and green; or all three
    int max_brightness;
};
const fitted_led fitted_leds[] = {{"status", 3, 255},
                                  {"power", 3, 255},
                                  {"network", 3, 255},
                                  {"wireless", 2, 255},
                                  {"audioconnector", 3, 255},
                                  {"tally", 3, 255},
                                  {"indication", 3, 255},
                                  {"battery", 2, 100},
                                  {"mute", 1, 1},
                                  {"sd", 3, 255},
                                  {"charge", 2, 255},
                                  {"recording_top", 3, 255},
                                  {"recording_front", 3, 255},
                                  {"operation", 3, 255},
                                  {"status2", 3, 255}};

// Makes one kernel LED per channel, named "<record>:<colour>": {"battery", 2, 100} becomes
// battery:red and battery:green, each with maximum 100.
std::vector<uleds_board::led_request> kernel_leds_of_fitted()
{
    std::vector<uleds_board::led_request> requests;
    for (const fitted_led &led : fitted_leds)
        for (int channel = 0; channel < led.channels; ++channel)
            requests.push_back(
                {std::string(led.name) + ":" + channel_names[channel], led.max_brightness});
    return requests;
}

// Built before main runs, from the tables above it in this file, so that rig can use it as the
// initializer of its board.
const std::vector<uleds_board::led_request> demo_board = kernel_leds_of_fitted();

using values = std::vector<std::pair<std::string, int>>;
using triggers = std::vector<std::pair<std::string, std::string>>;
using messages = std::vector<std::string>;

// The members are constructed in this order and destroyed in reverse, so the board exists for as
// long as the log does.
struct rig {
    uleds_board board{demo_board};
    syslog_sink log;
};

// Quotes each line, so that two messages a and b read ["a", "b"] and an empty list reads [].
std::string join(const messages &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "\"" : ", \"") + line + "\"";
    return "[" + text + "]";
}

// Goes through the whole list before it reports, so one failed check names every LED that is off.
// Each value gets its await first; brightness is read again only for the text of the failure.
void check_values(rig &r, const std::string &what, const values &expected)
{
    std::string wrong;
    for (const auto &[name, value] : expected)
        if (!r.board.await(name, value))
            wrong += " " + name + " holds " + std::to_string(r.board.brightness(name)) + ", not " +
                     std::to_string(value) + ";";
    check(wrong.empty(), what, wrong);
}

// Reads each trigger file once, without the waiting that check_values does, so the tool must have
// finished its writes. run_ledhost returns after the tool has ended, which makes that so.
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

// Compares the whole list, so a missing, additional or reordered message fails the check. An empty
// `expected` demands that nothing was logged.
void check_logged(rig &r, const std::string &what, const messages &expected)
{
    const messages logged = r.log.take();
    check(logged == expected, what, logged == expected ? "" : "logged " + join(logged));
}

void check_unchanged(const std::string &what, const std::set<std::string> &changed)
{
    std::string names;
    for (const std::string &name : changed)
        names += " " + name;
    check(changed.empty(), what, changed.empty() ? "" : "changed:" + names);
}

void check_printed(const ledhost_run &run, const std::string &line)
{
    check(run.printed(line), "ledhost reports " + line);
}

// A run that a signal ended has the status -1 and fails here for either expected value, 0 or 1.
void check_exit_status(const ledhost_run &run, int expected)
{
    check(run.exit_status == expected,
          "ledhost exits with status " + std::to_string(expected) +
              (expected ? " (a call answered 0 or logged an error)" : ""),
          run.exit_status == expected ? "" : "status " + std::to_string(run.exit_status));
}

// The set of values seen must be exactly 0 and `lit`. An LED that stays on or off gives a single
// value, and one that blinks at another brightness gives a wrong one; both fail. `lit` must not be
// 0, or a dark LED would pass.
void check_blinking(rig &r, const std::string &name, int lit)
{
    const std::set<int> seen = r.board.watch_blinking(name);
    std::string shown;
    for (int value : seen)
        shown += " " + std::to_string(value);
    check(seen == std::set<int>{0, lit}, name + " blinks between " + std::to_string(lit) + " and 0",
          "took" + shown);
}

// Identifiers whose plugin_set_action lights exactly the record's own
// channels: all but 1 (mirrored), 4 and 9 (rules of their own) and 22 (an
// alias); 21 is "status" alone.
const int own_channel_ids[] = {0, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// Joins one command per identifier into a single run: code 0 gives "set 0 0, set 2 0, set 3 0" and
// so on up to "set 21 0".
std::string set_every_led(int code)
{
    std::string commands;
    for (int id : own_channel_ids)
        commands += (commands.empty() ? "set " : ", set ") + std::to_string(id) + " " +
                    std::to_string(code);
    return commands;
}

// Has to run first: it expects triggers that nothing has set yet, and it compares the plug-in's
// view of the board with the LEDs that were created. It leaves every channel dark.
void start(rig &r)
{
    // Lit as the boot loader leaves it.
    write_file(led_attribute_path("power:green", "brightness"), "255");
    // Waits until the board has seen this write, so that it is not mistaken for a change made by
    // the run that follows.
    r.board.await("power:green", 255);

    check_exit_status(run_ledhost("panel"), 0);
    check_unchanged("plugin_init and plugin_exit write no brightness", r.board.take_changes());
    check_triggers("plugin_init leaves every trigger as the kernel had it",
                   {{"status:red", "none"}, {"power:green", "none"}, {"battery:red", "none"}});
    check_logged(r, "plugin_init logs nothing", {});

    // White at 255 gives every channel the plug-in found its maximum, and
    // each LED it found no channel of answers 0.
    values lit;
    // Holds the same channels as `lit`, with the 0 expected after the second run.
    values dark;
    messages not_present;
    for (int id : own_channel_ids) {
        // Identifier 21 lies beyond the end of record_names and stands for "status", at index 1.
        const std::string name = record_names[id == 21 ? 1 : id];
        bool present = false;
        for (const char *channel : channel_names) {
            const std::string kernel_led = name + ":" + channel;
            if (r.board.has(kernel_led)) {
                lit.emplace_back(kernel_led, r.board.max_brightness(kernel_led));
                dark.emplace_back(kernel_led, 0);
                present = true;
            }
        }
        // One channel is enough to count as present. Otherwise four messages are expected, in the
        // order of the identifiers, and the last has no space: "defaultled not present". Five of
        // the identifiers used here have no LED (0, 7, 11, 14 and 19), which makes 20 messages.
        if (!present)
            not_present.insert(not_present.end(),
                               {"leds[" + name + "].red_exist = 0",
                                "leds[" + name + "].green_exist = 0",
                                "leds[" + name + "].blue_exist = 0", name + "led not present"});
    }
    const ledhost_run white = run_ledhost(set_every_led(0));
    // The status is 1 even though the board is in order, because the calls for the absent LEDs
    // answer 0.
    check_exit_status(white, 1);
    check_values(r, "plugin_init finds every created channel with its maximum", lit);
    check_logged(r, "and no channel of the absent LEDs", not_present);
    check_printed(white, "plugin_set_action(10, 0) = 1");
    check_printed(white, "plugin_set_action(0, 0) = 0");

    run_ledhost(set_every_led(1));
    check_values(r, "off darkens every channel", dark);
    // The run with code 1 addressed the absent LEDs as well. Whatever it logged is taken here, so
    // that the check for an empty log in colours starts afresh.
    r.log.take();
}

void colours(rig &r)
{
    // Identifier 1 is the mirrored one and lights status and status2 together; the other three
    // each light one LED. The codes are 0 for white, 5 for yellow and 3 for red.
    const std::string lit = "set 1 0, set 10 5, set 12 3, set 2 3";
    check_exit_status(run_ledhost(lit), 0);
    check_values(r, "white on status and its mirror status2 at 255",
                 {{"status:red", 255},
                  {"status:green", 255},
                  {"status:blue", 255},
                  {"status2:red", 255},
                  {"status2:green", 255},
                  {"status2:blue", 255}});
    check_values(r, "yellow on battery arrives scaled to its maximum 100",
                 {{"battery:red", 100}, {"battery:green", 100}});
    check_values(r, "red on mute arrives as its maximum 1", {{"mute:red", 1}});
    check_values(r, "red on power lights red only",
                 {{"power:red", 255}, {"power:green", 0}, {"power:blue", 0}});

    // Each run is a new process with a new plugin_init, so the colours are set again before the
    // brightness changes. The results are rounded down: 200 * 100 / 255 gives 78 for battery, and
    // 200 * 1 / 255 gives 0 for mute.
    run_ledhost(lit + ", brightness 200");
    check_values(r, "global brightness 200 redraws every LED scaled to its maximum",
                 {{"status:red", 200},
                  {"battery:red", 78},
                  {"battery:green", 78},
                  {"mute:red", 0},
                  {"power:red", 200}});
    check_values(r, "status2 is redrawn from its own colour, which the mirror left 0",
                 {{"status2:red", 0}, {"status2:green", 0}, {"status2:blue", 0}});
    check_logged(r, "colours log nothing", {});
}

void triggers_and_dimming(rig &r)
{
    // White first: the kernel blinks a triggered LED at the brightness it had.
    const std::string triggered = "set 21 0, trigger 21 timer 0, trigger 2 heartbeat 3";
    run_ledhost(triggered);
    // The last number of a trigger command is a colour code used as a mask: 0, white, selects all
    // three channels of status, while 3, red, selects only the red one of power. Identifier 21 is
    // not mirrored, so status2 keeps "none".
    check_triggers("plugin_set_trigger hands the masked channels to the kernel's triggers",
                   {{"status:red", "timer"},
                    {"status:green", "timer"},
                    {"status:blue", "timer"},
                    {"status2:red", "none"},
                    {"power:red", "heartbeat"},
                    {"power:green", "none"}});
    check_blinking(r, "status:red", 255);

    // The colours and triggers are set again within this run, so that brightness 0 meets LEDs that
    // are blinking. demo_board then supplies every channel, including those this run never named.
    run_ledhost(triggered + ", brightness 0");
    values dark;
    for (const auto &led : demo_board)
        dark.emplace_back(led.name, 0);
    check_values(r, "global brightness 0 darkens every LED", dark);
    check_triggers("brightness 0 makes the kernel drop the triggers",
                   {{"status:red", "none"}, {"status:blue", "none"}, {"power:red", "none"}});

    // The brightness goes to 0 first, because the triggers are to come back on the rise from 0.
    // Battery gets a colour but no trigger, to show that plain LEDs are redrawn in the same step:
    // 40 * 100 / 255 is 15, rounded down.
    run_ledhost("set 10 5, " + triggered + ", brightness 0, brightness 40");
    check_triggers("the rise from 0 gives the triggers back", {{"status:red", "timer"},
                                                               {"status:green", "timer"},
                                                               {"status:blue", "timer"},
                                                               {"power:red", "heartbeat"},
                                                               {"power:green", "none"}});
    check_values(r, "the rise from 0 redraws the others at 40", {{"battery:red", 15}});
    // The returned timer has to blink at the new brightness: for a maximum of 255, 40 stays 40.
    check_blinking(r, "status:blue", 40);

    // A brightness alone would not drop the timer of a lit channel.
    run_ledhost("trigger 21 timer 0, set 21 2, trigger 2 heartbeat 3, set 2 1");
    check_triggers("plugin_set_action takes the LEDs back from their triggers",
                   {{"status:red", "none"},
                    {"status:green", "none"},
                    {"status:blue", "none"},
                    {"power:red", "none"}});
    check_values(r, "and shows their colour",
                 {{"status:red", 0}, {"status:green", 255}, {"status:blue", 0}, {"power:red", 0}});
    check_logged(r, "triggers and dimming log nothing", {});
}

// On an on/off LED every brightness below 255 scales to 0, and that 0
// makes the kernel drop the LED's trigger.
void dimming_an_on_off_led(rig &r)
{
    // 128 * 1 / 255 rounds down to 0, so for mute this brightness has the same effect as a global
    // brightness of 0.
    const std::string triggered = "trigger 12 timer 3, brightness 128";
    run_ledhost(triggered);
    check_triggers("brightness 128 writes 0 to mute, of maximum 1, and the kernel drops its timer",
                   {{"mute:red", "none"}});
    check_values(r, "mute is dark at 128", {{"mute:red", 0}});

    // The global brightness never was 0 in this run, only the value scaled for mute was. The timer
    // must therefore come back when that scaled value rises from 0 to 1.
    run_ledhost(triggered + ", brightness 255");
    check_triggers("back at 255 mute is lit again and gets its timer back",
                   {{"mute:red", "timer"}});
    check_blinking(r, "mute:red", 1);

    run_ledhost("trigger 12 timer 3, set 12 1"); // taken back, dark, for what follows
    check_logged(r, "dimming an on/off LED logs nothing", {});
}

// Uses trigger names that this kernel does not offer. The calls still answer 1, and the failure
// shows only in the log and in the exit status.
void unknown_triggers(rig &r)
{
    const ledhost_run refused = run_ledhost("network on");
    check_printed(refused, "plugin_set_networkled_mode(1) = 1");
    // The call itself answered 1, so the status of 1 comes from the logged error.
    check_exit_status(refused, 1);
    check_logged(r, "network_red fails on the first channel and the others are not written",
                 {"Could not write file /sys/class/leds/network:red/trigger"});
    // The test writes the same name itself, to show that the plug-in's write failed because the
    // kernel rejects the name and not because the file is missing.
    check(write_file(led_attribute_path("network:red", "trigger"), "network_red") == EINVAL,
          "the kernel refuses network_red with EINVAL");
    check_triggers("the network LED keeps no trigger",
                   {{"network:red", "none"}, {"network:green", "none"}, {"network:blue", "none"}});

    // Identifier 4 is wireless, which follows rules of its own: yellow asks for the triggers of
    // its red and green channels. A single message shows that the plug-in stopped after red.
    check_printed(run_ledhost("set 4 5"), "plugin_set_action(4, 5) = 1");
    check_logged(r, "wireless_red fails on the first channel and green is not written",
                 {"Could not write file /sys/class/leds/wireless:red/trigger"});
    check(write_file(led_attribute_path("wireless:green", "trigger"), "wireless_green") == EINVAL,
          "the kernel refuses wireless_green with EINVAL");

    check_printed(run_ledhost("network off"), "plugin_set_networkled_mode(0) = 1");
    check_logged(r, "switching the network triggers off logs nothing", {});
}

// Removes the LED as the kernel does when its driver goes, while the tool
// holds its files.
void unplug(rig &r, const std::string &name)
{
    // Opened before the LED goes, since afterwards there is no file to open. This puts the test in
    // the same position as the tool, with a descriptor to a removed LED.
    const int probe = open(led_attribute_path(name, "brightness").c_str(), O_WRONLY | O_CLOEXEC);
    r.board.unplug(name);
    check(!led_directory_exists(name), "closing its /dev/uleds descriptor removes " + name);
    // Cleared so that the detail of a failed check cannot show an error left by an earlier call.
    errno = 0;
    const bool refused = write(probe, "1", 1) < 0 && errno == ENODEV;
    check(refused, "a write to a file of the removed LED fails with ENODEV",
          refused ? "" : std::strerror(errno));
    close(probe);
}

// The tool pauses after its first calls, and the LED goes in that pause.
void hot_unplug(rig &r)
{
    // Set by the callback, so a run that never prints the awaited line fails a check of its own.
    bool paused = false;
    // The callback runs inside run_ledhost's reading loop while the tool is in its wait of 3000,
    // so the LED must be gone before that ends. The awaited text has to match the whole line,
    // including the "= 1".
    const ledhost_run run = run_ledhost(
        "set 10 5, set 3 2, wait 3000, set 10 6, set 3 3", "plugin_set_action(3, 2) = 1", [&] {
            paused = true;
            unplug(r, "battery:red");
            r.board.take_changes(); // the reports of the calls before the pause
        });
    check(paused, "ledhost pauses after plugin_set_action(3, 2)");
    check_printed(run, "plugin_set_action(10, 6) = 1");
    check_logged(r, "the write to the removed channel is logged",
                 {"Could not write file /sys/class/leds/battery:red/brightness"});
    // Holds only what changed after the unplugging, as the callback took the earlier reports.
    const std::set<std::string> changed = r.board.take_changes();
    // The 100 comes from the yellow set before the pause. The missing report shows that the second
    // command did not touch the channel.
    check(!changed.count("battery:green") && r.board.brightness("battery:green") == 100,
          "the failed write to battery:red leaves battery:green unwritten");
    // Network was green (code 2) before the pause and has to be red (code 3) after it, so the
    // command behind the failed one was carried out as well.
    check(changed.count("network:red") && r.board.brightness("network:red") == 255 &&
              r.board.brightness("network:green") == 0,
          "the other LEDs are still served");
    // Both calls after the pause may answer 1; the logged write error alone is enough for status
    // 1.
    check_exit_status(run, 1);
}

// Relies on hot_unplug having left battery:green at 100, so the 0 expected here shows that the
// remaining channel is still driven. The status of 0 shows that a record with one channel missing
// is no error for a new plugin_init.
void restart(rig &r)
{
    check_exit_status(run_ledhost("set 10 1, set 21 3"), 0);
    check_logged(r, "a new plugin_init finds the board without the removed LED", {});
    check_values(r, "and serves its other channel and the other LEDs",
                 {{"battery:green", 0}, {"status:red", 255}, {"status:green", 0}});
}

} // namespace

// All scenarios share one rig, and the LEDs keep their state between them, so the order is part of
// the test. start needs untouched LEDs. hot_unplug removes battery:red for good, so the scenarios
// that light it come earlier, and restart comes after it.
int main()
{
    rig r;
    start(r);
    colours(r);
    triggers_and_dimming(r);
    dimming_an_on_off_led(r);
    unknown_triggers(r);
    hot_unplug(r);
    restart(r);
    return finish_report();
}
