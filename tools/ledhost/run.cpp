// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "run.h"

#include "common/json_text.h"
#include "common/text_escape.h"
#include "log_capture.h"
#include "panel.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <syslog.h>
#include <thread>
#include <variant>

namespace {

using argument = std::variant<long, std::string>;

// One plug-in call as the host made it, with its result if it has one and
// what it logged.
struct call_report {
    // Not owned: the callers in this file pass string literals, which outlive the report.
    const char *function;
    // In the order of the plug-in function's parameters, since call_expression prints them as
    // written here; a call without arguments leaves this empty.
    std::vector<argument> arguments;
    // Empty for a function that returns nothing, which is not the same as 0: an answer of 0 counts
    // as a failure.
    std::optional<long> result;
    std::vector<log_message> messages;

    // Judges by all messages, including those that `quiet` hides, so the verdict does not depend
    // on the output style.
    bool failed() const
    {
        // An empty optional never compares equal to 0, so a call without a result can fail only by
        // what it logged.
        if (result == 0)
            return true;
        for (const log_message &m : messages) {
            // Syslog priorities fall as severity rises: LOG_ERR is 3, so LOG_CRIT (2) fails the
            // call too, while LOG_WARNING (4) does not.
            if (m.priority <= LOG_ERR)
                return true;
        }
        return false;
    }
};

// With `quiet` set, LOG_WARNING (4) still passes and LOG_INFO (6) does not. The limit lies below
// LOG_ERR in severity, so a message that makes a call fail is shown in either style.
bool shown(const output_style &style, const log_message &message)
{
    return !style.quiet || message.priority <= LOG_WARNING;
}

// Adds to the object that the caller has open, and leaves it open. The text goes through
// valid_utf8 because JSON strings must be UTF-8, while a logged message may hold other bytes.
void add_message_members(JsonBuilder *b, const log_message &message)
{
    json_builder_set_member_name(b, "priority");
    json_builder_add_string_value(b, priority_name(message.priority));
    json_builder_set_member_name(b, "text");
    json_builder_add_string_value(b, valid_utf8(message.text).c_str());
}

std::string call_json(const output_style &style, const call_report &call)
{
    // The record comes with its object already open, so members are added straight away and only
    // the closing is done here. `builder` keeps ownership; `b` is a plain pointer for the C calls.
    const json_builder_ptr builder = json_record("call");
    JsonBuilder *b = builder.get();
    json_builder_set_member_name(b, "call");
    json_builder_add_string_value(b, call.function);
    json_builder_set_member_name(b, "arguments");
    json_builder_begin_array(b);
    for (const argument &a : call.arguments) {
        if (const auto *text = std::get_if<std::string>(&a))
            json_builder_add_string_value(b, valid_utf8(*text).c_str());
        else
            json_builder_add_int_value(b, std::get<long>(a));
    }
    json_builder_end_array(b);
    // A call without a result gets no "result" member at all, rather than a null or a 0 that would
    // read as a failure.
    if (call.result) {
        json_builder_set_member_name(b, "result");
        json_builder_add_int_value(b, *call.result);
    }
    json_builder_set_member_name(b, "messages");
    json_builder_begin_array(b);
    // Only the listing is filtered: "failed" below is worked out from every message. The array is
    // written even when it ends up empty.
    for (const log_message &m : call.messages) {
        if (!shown(style, m))
            continue;
        json_builder_begin_object(b);
        add_message_members(b, m);
        json_builder_end_object(b);
    }
    json_builder_end_array(b);
    json_builder_set_member_name(b, "failed");
    json_builder_add_boolean_value(b, call.failed());
    json_builder_end_object(b);
    return json_text(b);
}

// A message of plugin_init or plugin_exit, which have no record of their own.
std::string message_json(const char *function, const log_message &message)
{
    const json_builder_ptr builder = json_record("message");
    JsonBuilder *b = builder.get();
    json_builder_set_member_name(b, "call");
    json_builder_add_string_value(b, function);
    add_message_members(b, message);
    json_builder_end_object(b);
    return json_text(b);
}

// The call as C would write it, without its result.
std::string call_expression(const call_report &call)
{
    std::string line = std::string(call.function) + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        const argument &a = call.arguments[i];
        line += i ? ", " : "";
        // Text is quoted and escaped, so a quote or a newline in an argument cannot break the
        // line; numbers are printed bare.
        if (const auto *text = std::get_if<std::string>(&a))
            line += "\"" + escaped(*text) + "\"";
        else
            line += std::to_string(std::get<long>(a));
    }
    return line + ")";
}

// For example "plugin_set_networkled_mode(1) = 1", or the bare expression when the call has no
// result.
std::string call_text(const call_report &call)
{
    const std::string line = call_expression(call);
    return call.result ? line + " = " + std::to_string(*call.result) : line;
}

// The plug-in's messages and the failure, after the call they belong to.
void report_on_stderr(const output_style &style, const call_report &call)
{
    // Standard error is unbuffered: the call comes first.
    std::fflush(stdout);
    for (const log_message &m : call.messages) {
        if (shown(style, m))
            std::fprintf(stderr, "ledhost: %s\n", escaped(m.text).c_str());
    }
    // An answer of 0 is named as the reason even if the call logged an error as well; those
    // messages have just been printed above.
    if (call.failed())
        std::fprintf(stderr, "ledhost: %s failed: %s\n", call_expression(call).c_str(),
                     call.result == 0 ? "it answered 0" : "it logged an error");
}

// A call that a command made: on standard output, with what it logged.
bool report_call(const output_style &style, call_report call)
{
    // Collected after the plug-in function has returned and before the next one is called, so that
    // the messages land on the call that logged them. `call` is taken by value so that it can be
    // completed here.
    call.messages = take_log_messages();
    if (style.json) {
        std::printf("%s\n", call_json(style, call).c_str());
    } else {
        std::printf("%s\n", call_text(call).c_str());
        report_on_stderr(style, call);
    }
    return !call.failed();
}

// plugin_init or plugin_exit, which every run makes: shown only by what
// they logged.
bool report_start_or_stop(const output_style &style, const char *function)
{
    // With no result in the report, only a message at LOG_ERR or more severe makes the start or
    // stop fail.
    const call_report call{function, {}, {}, take_log_messages()};
    if (style.json) {
        // One record for each shown message, so a start or stop that logged nothing prints
        // nothing. A failure still shows, since `quiet` does not hide errors.
        for (const log_message &m : call.messages) {
            if (shown(style, m))
                std::printf("%s\n", message_json(function, m).c_str());
        }
    } else {
        report_on_stderr(style, call);
    }
    return !call.failed();
}

// False when the call failed.
bool run_one(const plugin &p, const command &c, const output_style &style)
{
    // Each command that calls a setter does so first and reports afterwards, with the same values
    // it passed, so the report shows what the plug-in was really given.
    switch (c.what) {
    case verb::set: {
        const int result = p.set_action(c.led, c.colour);
        return report_call(style, {"plugin_set_action", {c.led, c.colour}, result, {}});
    }
    case verb::trigger:
        p.set_trigger(c.led, c.trigger.c_str(), c.colour);
        return report_call(style, {"plugin_set_trigger", {c.led, c.trigger, c.colour}, {}, {}});
    case verb::network: {
        const int mode = c.network_on ? 1 : 0;
        const int result = p.set_networkled_mode(mode);
        return report_call(style, {"plugin_set_networkled_mode", {mode}, result, {}});
    }
    case verb::brightness:
        // A brightness given with the command means set it; none means ask for the current one.
        if (c.brightness) {
            p.set_global_brightness(*c.brightness);
            // Where long is 32 bits an unsigned would narrow: the parser keeps it at most 255.
            const long brightness = static_cast<long>(*c.brightness);
            return report_call(style, {"plugin_set_global_brightness", {brightness}, {}, {}});
        }
        // The getter runs while the report is being built, hence before report_call collects the
        // messages, so what it logs belongs to this call.
        return report_call(style,
                           {"plugin_get_global_brightness", {}, p.get_global_brightness(), {}});
    case verb::panel: {
        const auto leds = read_panel();
        const unsigned global = p.get_global_brightness();
        // panel_json needs its line end added here, panel_text does not. The lamp colours apply to
        // the text table alone.
        const std::string text =
            style.json ? panel_json(leds, global) + "\n" : panel_text(leds, global, style.swatch);
        std::fputs(text.c_str(), stdout);
        // Printing the panel is not reported as a call, so it cannot make the run fail.
        return true;
    }
    case verb::wait:
        std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds));
        return true;
    }
    // Every case above returns; this is reached only by a value that matches none of them.
    return true;
}

} // namespace

bool run_commands(const plugin &led_plugin, const std::vector<command> &commands,
                  const output_style &style)
{
    // What the plug-in logged while it was loaded counts for plugin_init.
    led_plugin.init();
    bool all_done = report_start_or_stop(style, "plugin_init");
    for (const command &c : commands) {
        // run_one stands before `&&` so that it runs even after a failure: with the operands
        // swapped, the first failed command would skip all later ones. Once false, all_done stays
        // false.
        all_done = run_one(led_plugin, c, style) && all_done;
        // Into a pipe or a file, stdout is buffered in blocks; flushing after each command lets a
        // reader see its output before, say, a long wait that follows.
        std::fflush(stdout);
    }
    led_plugin.exit();
    // As in the loop, the report comes before `&&`, so that the messages of plugin_exit are shown
    // even when a command has failed.
    all_done = report_start_or_stop(style, "plugin_exit") && all_done;
    std::fflush(stdout);
    return all_done;
}
