// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The record's copy of the host's trigger name, counted in heap blocks: a
// copy made anew at every call would pass a pointer comparison, since malloc
// may hand back the block it has just taken back.
#include "allocation_counter.h"
#include "plugin_fixture.h"

namespace {

using trigger_copy = plugin_test;

TEST_F(trigger_copy, a_name_is_copied_once_for_each_led_and_anew_when_it_changes)
{
    board.add_led("power").add_led("status").add_led("status2");
    start();
    // At brightness 0 nothing is written, so every block counted is the
    // plug-in's and none the write journal's.
    plugin_set_global_brightness(0);
    char host_name[] = "timer";
    struct {
        int id;
        const char *name;
        allocations heap;
    } steps[] = {
        {POWER, host_name, {1, 0}},     // the first name is copied
        {POWER, "timer", {0, 0}},       // an equal name keeps the copy
        {POWER, "heartbeat", {1, 1}},   // another replaces it
        {POWER, "heartbeat", {0, 0}},   // and is kept
        {STATUS, "heartbeat", {1, 0}},  // each record has its own
        {STATUS2, "heartbeat", {1, 0}}, // the mirror of identifier 1 took none
    };
    std::vector<allocations> counted;
    for (const auto &s : steps) {
        counted.push_back(allocations_of([&] { plugin_set_trigger(s.id, s.name, 2); }));
        if (s.name == host_name) {
            host_name[0] = 'x'; // the host's buffer is not the record's
            EXPECT_STREQ(leds[POWER].trigger, "timer");
        }
    }
    // Under valgrind the steps still run, for its leak check, uncounted.
    if (!allocations_countable())
        GTEST_SKIP() << "another allocator has taken the place of the counted one";
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(counted[i].made, steps[i].heap.made) << "allocations";
        EXPECT_EQ(counted[i].released, steps[i].heap.released) << "releases";
    }
}

} // namespace
