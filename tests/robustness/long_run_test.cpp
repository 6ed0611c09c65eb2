// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The plug-in lives as long as the host service: many starts and stops and
// a long stream of operations must leave no descriptor and no heap behind.
#include "led_ids.h"
#include "led_plugin.h"
#include "private_sysfs.h"
#include "syslog_capture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <valgrind/valgrind.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Valgrind runs the same sequences, shortened: it is many times slower.
int scale_down()
{
    return RUNNING_ON_VALGRIND ? 20 : 1;
}

int open_descriptors()
{
    int count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(fds))
            count += entry->d_name[0] != '.';
        closedir(fds);
    }
    return count;
}

size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator takes the place of the C library's.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Working LEDs and each kind of fault that leaves an LED partly held.
board_layout mixed_board()
{
    board_layout board;
    for (int channel = 0; channel < 3; ++channel) {
        board.files[POWER][channel] = kernel_led_files{};
        board.files[NETWORK][channel] = kernel_led_files{};
        board.files[BATTERY][channel] = kernel_led_files{};
    }
    board.files[STATUS][0] = kernel_led_files{};
    board.files[STATUS][1] = kernel_led_files{};
    board.files[WIRELESS][0] = kernel_led_files{};
    board.files[WIRELESS][1] = kernel_led_files{};
    board.files[20][2] = kernel_led_files{}; // status2: blue only
    board.files[BATTERY][1]->trigger = file_kind::absent;
    board.files[BATTERY][2]->max_brightness = file_kind::directory;
    board.files[SD][0] =
        kernel_led_files{file_kind::regular, file_kind::regular, file_kind::regular, "1\n"};
    board.files[SD][1] =
        kernel_led_files{file_kind::directory, file_kind::regular, file_kind::absent, ""};
    board.files[SD][2] =
        kernel_led_files{file_kind::dev_full, file_kind::dev_full, file_kind::regular, "100\n"};
    return board;
}

class long_run : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs in a process of its own (gtest_discover_tests).
        enter_private_sysfs();
        build_board(mixed_board());
        // Room for the most any call logs, so that the capture itself
        // does not grow the heap during the measurement.
        logged().reserve(256);
    }
    void TearDown() override
    {
        plugin_exit();
    }
};

// A reproducible stream of every operation, in and out of the host's ranges.
class operation_stream {
public:
    void run_one()
    {
        const int id = pick(-2, 24);
        const int code = pick(-1, 10);
        switch (pick(0, 5)) {
        case 0:
        case 1:
            plugin_set_action(id, code);
            break;
        case 2:
            plugin_set_trigger(id, trigger_names[pick(0, 3)], code);
            break;
        case 3:
            plugin_set_networkled_mode(pick(0, 1));
            break;
        case 4:
            plugin_set_global_brightness(static_cast<unsigned>(pick(0, 300)));
            break;
        default:
            plugin_set_green_powerled_control();
            break;
        }
        logged().clear();
    }

private:
    std::mt19937 random_{20240601};
    const char *const trigger_names[4] = {"timer", "heartbeat", "", "a-much-longer-trigger-name"};

    int pick(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
};

TEST_F(long_run, init_and_exit_10000_times_leave_nothing_behind)
{
    const int cycles = 10000 / scale_down();
    operation_stream operations;
    auto cycle = [&] {
        plugin_init();
        for (int i = 0; i < 4; ++i)
            operations.run_one();
        plugin_exit();
        logged().clear();
    };
    cycle(); // the first call sets up what the C library keeps for good
    const int descriptors = open_descriptors();
    const size_t heap = heap_in_use();

    for (int i = 0; i < cycles; ++i)
        cycle();
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(heap_in_use(), heap);
}

TEST_F(long_run, a_million_mixed_operations_leave_nothing_behind)
{
    const int count = 1000000 / scale_down();
    operation_stream operations;
    plugin_init();
    operations.run_one();
    plugin_exit();
    // The trigger names the records hold come and go with the stream:
    // the heap is compared once plugin_exit has released them.
    const int descriptors = open_descriptors();
    const size_t heap = heap_in_use();

    plugin_init();
    const int held = open_descriptors();
    for (int i = 0; i < count; ++i)
        operations.run_one();
    EXPECT_EQ(open_descriptors(), held);
    EXPECT_LE(plugin_get_global_brightness(), 255u);

    plugin_exit();
    logged().clear();
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(heap_in_use(), heap);
}

} // namespace
