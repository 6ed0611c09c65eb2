// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "diff_report.h"

#include "common/json_text.h"
#include "common/text_escape.h"

#include <algorithm>
#include <glib.h>

namespace {

// The test case of the time the recordings end: no LED's name holds a space.
constexpr const char *END_CASE = "the end of the run";

// Text for XML 1.0, which has no way to write most control characters:
// those escaped as messages escape them, the rest as markup.
std::string xml_text(const std::string &text)
{
    std::string safe;
    for (const char c : valid_utf8(text)) {
        // Without the cast, a signed char would put the bytes of a multibyte character below 0x20
        // and escape them one by one.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
            safe += escaped(std::string(1, c));
        else
            safe += c;
    }
    // Comes last, so that markup characters are replaced in the escaped parts as well. GLib
    // allocates the result, hence the copy and the free.
    gchar *markup = g_markup_escape_text(safe.c_str(), -1);
    std::string result = markup;
    g_free(markup);
    return result;
}

// For an attribute, where an XML parser turns line breaks into spaces. Without a newline, find
// gives npos and the whole text is kept.
std::string first_line(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

// An empty `led` finds the difference at the end of the run. The pointer is into `o.differences`
// and holds only while that vector is unchanged.
const led_difference *difference_of(const diff_outcome &o, const std::string &led)
{
    for (const led_difference &d : o.differences)
        if (d.led == led)
            return &d;
    return nullptr;
}

bool compared(const diff_outcome &o, const std::string &led)
{
    const std::vector<std::string> &only = o.options.only;
    return only.empty() || std::find(only.begin(), only.end(), led) != only.end();
}

// `skipped` is tested before `difference`, so the failure branch is reached only with a difference
// to read; with neither, the case passes as an empty element.
std::string test_case(const std::string &name, const led_difference *difference, bool skipped)
{
    std::string xml = "    <testcase classname=\"ledsim diff\" name=\"" + xml_text(name) + "\"";
    if (!difference && !skipped)
        return xml + "/>\n";
    xml += ">\n";
    if (skipped)
        xml += "      <skipped message=\"left out by --only\"/>\n";
    else
        xml += "      <failure type=\"difference\" message=\"" +
               xml_text(first_line(difference->text)) + "\">" + xml_text(difference->text) +
               "</failure>\n";
    return xml + "    </testcase>\n";
}

void add_text(JsonBuilder *b, const char *name, const std::string &value)
{
    json_builder_set_member_name(b, name);
    json_builder_add_string_value(b, valid_utf8(value).c_str());
}

} // namespace

std::string diff_junit(const diff_outcome &o)
{
    std::string cases;
    size_t tests = 0, skipped = 0;
    for (const std::string &led : o.expected.leds) {
        const bool left_out = !compared(o, led);
        cases += test_case(led, difference_of(o, led), left_out);
        ++tests;
        skipped += left_out ? 1 : 0;
    }
    // --only picks LEDs, so the end of the run is never marked as skipped.
    cases += test_case(END_CASE, difference_of(o, ""), false);
    ++tests;
    // Both elements carry these counts, as there is one suite. Expected LEDs a, b and c with
    // --only for a and b and a single difference, in b, give 4 tests, 1 failure and, on the suite,
    // 1 skipped.
    const std::string counts = "tests=\"" + std::to_string(tests) + "\" failures=\"" +
                               std::to_string(o.differences.size()) + "\" errors=\"0\"";
    const std::string suite = xml_text(o.expected.path + " and " + o.actual.path);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"ledsim diff\" " +
           counts + ">\n  <testsuite name=\"" + suite + "\" " + counts + " skipped=\"" +
           std::to_string(skipped) + "\" time=\"0\">\n" + cases + "  </testsuite>\n</testsuites>\n";
}

std::string diff_json(const diff_outcome &o)
{
    const json_builder_ptr builder(json_builder_new());
    JsonBuilder *b = builder.get();
    json_builder_begin_object(b);
    add_text(b, "expected", o.expected.path);
    add_text(b, "actual", o.actual.path);
    add_text(b, "board", o.expected.board);
    json_builder_set_member_name(b, "same");
    json_builder_add_boolean_value(b, o.differences.empty());
    json_builder_set_member_name(b, "differences");
    json_builder_begin_array(b);
    // Unlike the JUnit report, this names no LED without a difference, whether it matched or was
    // left out by --only.
    for (const led_difference &d : o.differences) {
        json_builder_begin_object(b);
        json_builder_set_member_name(b, "led");
        // null rather than an empty string marks the end of the run.
        if (d.led.empty())
            json_builder_add_null_value(b);
        else
            json_builder_add_string_value(b, valid_utf8(d.led).c_str());
        add_text(b, "text", d.text);
        json_builder_end_object(b);
    }
    json_builder_end_array(b);
    json_builder_end_object(b);
    return json_text(b) + "\n";
}
