// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "fake_board.h"
#include "led_ids.h"
#include "led_plugin.h"
#include "syslog_capture.h"
#include "write_journal.h"

#include <gtest/gtest.h>
#include <syslog.h>

inline std::string sys_path(const std::string &kernel_led, const std::string &attribute)
{
    return "/sys/class/leds/" + kernel_led + "/" + attribute;
}

// Each test runs in a process of its own (gtest_discover_tests), so the
// plug-in's table starts as loaded.
class plugin_test : public testing::Test {
protected:
    fake_board board;

    // plugin_init, then forget what it logged and wrote.
    void start()
    {
        plugin_init();
        forget();
    }
    void forget()
    {
        logged().clear();
        journal().clear();
        board.clear_writes();
    }
    void TearDown() override
    {
        plugin_exit();
        // The log is the host's: the plug-in only writes to it.
        EXPECT_EQ(log_configuration_calls(), std::vector<std::string>{});
    }
};

#define EXPECT_WRITES(...)                                                                         \
    EXPECT_EQ(to_string(journal()), to_string(std::vector<file_write>{__VA_ARGS__}))
#define EXPECT_LOGGED(...)                                                                         \
    EXPECT_EQ(to_string(logged()), to_string(std::vector<log_line>{__VA_ARGS__}))
