// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "run.h"

#include "json_text.h"
#include "panel.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <variant>

namespace {

using argument = std::variant<long, std::string>;

// One plug-in call as the host made it, with its result if it has one.
void report_call(const output_style &style, const char *function,
                 const std::vector<argument> &arguments, std::optional<long> result = {})
{
    std::string line;
    if (style.json) {
        json_builder_ptr builder(json_builder_new());
        JsonBuilder *b = builder.get();
        json_builder_begin_object(b);
        json_builder_set_member_name(b, "call");
        json_builder_add_string_value(b, function);
        json_builder_set_member_name(b, "arguments");
        json_builder_begin_array(b);
        for (const argument &a : arguments) {
            if (const auto *text = std::get_if<std::string>(&a))
                json_builder_add_string_value(b, text->c_str());
            else
                json_builder_add_int_value(b, std::get<long>(a));
        }
        json_builder_end_array(b);
        if (result) {
            json_builder_set_member_name(b, "result");
            json_builder_add_int_value(b, *result);
        }
        json_builder_end_object(b);
        line = json_text(b);
    } else {
        line = std::string(function) + "(";
        for (size_t i = 0; i < arguments.size(); ++i) {
            const argument &a = arguments[i];
            line += i ? ", " : "";
            if (const auto *text = std::get_if<std::string>(&a))
                line += "\"" + *text + "\"";
            else
                line += std::to_string(std::get<long>(a));
        }
        line += ")";
        if (result)
            line += " = " + std::to_string(*result);
    }
    std::printf("%s\n", line.c_str());
}

// False when the plug-in answered 0.
bool run_one(const plugin &p, const command &c, const output_style &style)
{
    switch (c.what) {
    case verb::set: {
        const int result = p.set_action(c.led, c.colour);
        report_call(style, "plugin_set_action", {c.led, c.colour}, result);
        return result != 0;
    }
    case verb::trigger:
        p.set_trigger(c.led, c.trigger.c_str(), c.colour);
        report_call(style, "plugin_set_trigger", {c.led, c.trigger, c.colour});
        return true;
    case verb::network: {
        const int mode = c.network_on ? 1 : 0;
        const int result = p.set_networkled_mode(mode);
        report_call(style, "plugin_set_networkled_mode", {mode}, result);
        return result != 0;
    }
    case verb::brightness:
        if (c.brightness) {
            p.set_global_brightness(*c.brightness);
            report_call(style, "plugin_set_global_brightness", {*c.brightness});
        } else {
            report_call(style, "plugin_get_global_brightness", {}, p.get_global_brightness());
        }
        return true;
    case verb::panel: {
        const auto leds = read_panel();
        const unsigned global = p.get_global_brightness();
        const std::string text =
            style.json ? panel_json(leds, global) + "\n" : panel_text(leds, global, style.swatch);
        std::fputs(text.c_str(), stdout);
        return true;
    }
    case verb::wait:
        std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds));
        return true;
    }
    return true;
}

} // namespace

bool run_commands(const plugin &led_plugin, const std::vector<command> &commands,
                  const output_style &style)
{
    bool all_handled = true;
    led_plugin.init();
    for (const command &c : commands) {
        all_handled = run_one(led_plugin, c, style) && all_handled;
        // The plug-in logs to standard error: keep both streams in call order.
        std::fflush(stdout);
    }
    led_plugin.exit();
    return all_handled;
}
