// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// What each operation costs, counted: the system calls it makes and the heap
// blocks it takes. The budget is a write per channel it changes, and no
// allocation but a trigger name the host has not given before.
#include "allocation_counter.h"
#include "led_ids.h"
#include "led_plugin.h"
#include "private_sysfs.h"
#include "syscall_counter.h"

#include <gtest/gtest.h>

namespace {

// Channels: status 2, status2 3, power 3, network 3, wireless 2, tally 1,
// sata 1.
constexpr int MIXED_BOARD_CHANNELS = 15;

std::vector<std::string> writes(int count)
{
    return std::vector<std::string>(static_cast<size_t>(count), "pwrite64");
}

// Counts the block's system calls in a traced copy of this process, then
// runs it here, counting its allocations, so that its effect on the table
// carries on to the next step.
void expect_cost(const std::function<void()> &block, int write_calls, allocations heap = {0, 0})
{
    EXPECT_EQ(system_calls_of(block), writes(write_calls));
    const allocations counted = allocations_of(block);
    EXPECT_EQ(counted.made, heap.made) << "allocations";
    EXPECT_EQ(counted.released, heap.released) << "releases";
}

class budget : public testing::Test {
protected:
    void start_mixed_board()
    {
        enter_private_sysfs();
        build_board(board_layout()
                        .add_led("status", "rg")
                        .add_led("status2")
                        .add_led("power")
                        .add_led("network")
                        .add_led("wireless", "rg")
                        .add_led("tally", "g")
                        .add_led("sata", "b"));
        plugin_init();
    }
    void TearDown() override
    {
        plugin_exit();
    }
};

TEST_F(budget, set_action_writes_each_existing_channel_once)
{
    start_mixed_board();
    struct {
        int id, code, writes;
    } cases[] = {
        {POWER, 0, 3},        {POWER, 1, 3},    {TALLY, 2, 1},         {SATA, 6, 1},
        {STATUS_ALONE, 3, 2}, {STATUS2, 5, 3},  {STATUS2_ALIAS, 8, 3}, {NETWORK, 7, 3},
        {STATUS, 5, 2 + 3},   {WIRELESS, 5, 2}, {WIRELESS, 1, 2},      {DUMMY, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " code " + std::to_string(c.code));
        expect_cost([&] { plugin_set_action(c.id, c.code); }, c.writes);
    }
}

TEST_F(budget, set_action_takes_led_back_from_host_trigger_once)
{
    start_mixed_board();
    struct {
        int id, first_writes, later_writes;
    } cases[] = {
        {POWER, 3 + 3, 3},
        {TALLY, 1 + 1, 1},
        {STATUS_ALONE, 2 + 2, 2},
        {STATUS, (2 + 3) + (2 + 3), 2 + 3}, // "none" and colour to both status LEDs
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        plugin_set_trigger(c.id, "timer", 0);
        expect_cost([&] { plugin_set_action(c.id, 2); }, c.first_writes);
        expect_cost([&] { plugin_set_action(c.id, 2); }, c.later_writes);
    }
}

TEST_F(budget, set_trigger_writes_each_existing_channel_once)
{
    start_mixed_board();
    struct {
        int id, writes;
    } cases[] = {
        {POWER, 3},        {TALLY, 1},         {NETWORK, 3},
        {STATUS_ALONE, 2}, {STATUS2_ALIAS, 3}, {STATUS, 2 + 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        plugin_set_trigger(c.id, "timer", 0); // the name is copied once, before
        expect_cost([&] { plugin_set_trigger(c.id, "timer", 2); }, c.writes);
    }
}

TEST_F(budget, set_trigger_copies_a_name_only_when_it_changes)
{
    start_mixed_board();
    struct {
        unsigned brightness;
        const char *name;
        int writes;
        allocations heap;
    } steps[] = {
        {255, "timer", 3, {1, 0}},   {255, "timer", 3, {0, 0}}, {255, "heartbeat", 3, {1, 1}},
        {0, "heartbeat", 0, {0, 0}}, {0, "timer", 0, {1, 1}},   {0, "timer", 0, {0, 0}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(s.brightness));
        plugin_set_global_brightness(s.brightness);
        expect_cost([&] { plugin_set_trigger(POWER, s.name, 5); }, s.writes, s.heap);
    }
}

TEST_F(budget, networkled_mode_writes_each_existing_channel_once)
{
    start_mixed_board();
    for (int mode : {1, 0, 1, 1}) {
        SCOPED_TRACE(mode);
        expect_cost([&] { plugin_set_networkled_mode(mode); }, 3);
    }
}

TEST_F(budget, global_brightness_writes_every_channel_and_restored_triggers_once)
{
    start_mixed_board();
    plugin_set_action(POWER, 0);
    plugin_set_trigger(TALLY, "timer", 2);
    plugin_set_trigger(STATUS_ALONE, "heartbeat", 5);
    struct {
        unsigned value;
        int writes;
    } steps[] = {
        {128, MIXED_BOARD_CHANNELS},        {0, MIXED_BOARD_CHANNELS},    {0, MIXED_BOARD_CHANNELS},
        {40, MIXED_BOARD_CHANNELS + 1 + 2}, // tally's and status's triggers come back
        {80, MIXED_BOARD_CHANNELS},         {1000, MIXED_BOARD_CHANNELS},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.value);
        expect_cost([&] { plugin_set_global_brightness(s.value); }, s.writes);
    }
}

TEST_F(budget, global_brightness_on_a_full_board_writes_all_63_channels)
{
    enter_private_sysfs();
    build_board(board_layout::full());
    plugin_init();
    for (unsigned value : {0u, 200u, 255u}) {
        SCOPED_TRACE(value);
        expect_cost([&] { plugin_set_global_brightness(value); }, 63);
    }
}

TEST_F(budget, queries_cost_nothing)
{
    start_mixed_board();
    expect_cost([] { plugin_get_global_brightness(); }, 0);
    expect_cost([] { plugin_set_green_powerled_control(); }, 0);
}

} // namespace
