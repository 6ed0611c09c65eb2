// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Drives the plug-in as shipped with call sequences on boards chosen by the
// input, and checks its table after every call.
#include "invariants.h"
#include "led_plugin.h"
#include "private_sysfs.h"

#include <cstdarg>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <syslog.h>

namespace {

constexpr int MAX_CALLS = 32;
// plugin_init is the costly call; more than a start, a stop and a restart
// or two adds repetition, not reach.
constexpr int MAX_INITS = 3;
constexpr size_t LONG_NAME = 1 << 16;

enum class call : unsigned char {
    init,
    exit,
    set_action,
    set_trigger,
    set_networkled_mode,
    set_global_brightness,
    get_global_brightness,
    set_green_powerled_control,
};

// Weighted towards the operations: plugin_init is the costly call, and the
// table's state builds up between one init and the next.
call consume_call(FuzzedDataProvider &in)
{
    static const call weighted[] = {
        call::init,
        call::exit,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_trigger,
        call::set_trigger,
        call::set_trigger,
        call::set_trigger,
        call::set_trigger,
        call::set_networkled_mode,
        call::set_networkled_mode,
        call::set_global_brightness,
        call::set_global_brightness,
        call::set_global_brightness,
        call::set_global_brightness,
        call::set_global_brightness,
        call::get_global_brightness,
        call::set_green_powerled_control,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_action,
        call::set_trigger,
        call::set_trigger,
        call::set_global_brightness,
        call::set_global_brightness,
        call::set_networkled_mode,
    };
    return weighted[in.ConsumeIntegralInRange<size_t>(0, std::size(weighted) - 1)];
}

file_kind consume_kind(FuzzedDataProvider &in)
{
    // Mostly plain files, so that most boards have working LEDs.
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return file_kind::absent;
    case 1:
        return file_kind::directory;
    case 2:
        return file_kind::dev_full;
    default:
        return file_kind::regular;
    }
}

std::string consume_max_text(FuzzedDataProvider &in)
{
    static const char *const texts[] = {"255\n", "1\n", "100\n", "0\n",  "256\n",
                                        "-1\n",  "",    "abc\n", " 7\n", "99999999999999999999\n"};
    if (in.ConsumeBool())
        return texts[in.ConsumeIntegralInRange<size_t>(0, std::size(texts) - 1)];
    return in.ConsumeRandomLengthString(24);
}

board_layout consume_board(FuzzedDataProvider &in)
{
    board_layout board;
    const int count = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < count; ++i) {
        const int record = in.ConsumeIntegralInRange(0, 20);
        const int channel = in.ConsumeIntegralInRange(0, 2);
        kernel_led_files files;
        files.brightness = consume_kind(in);
        files.trigger = consume_kind(in);
        files.max_brightness = consume_kind(in);
        files.max_text = consume_max_text(in);
        board.files[record][channel] = files;
    }
    return board;
}

// Mostly in the host's range and just outside it, sometimes any int.
int consume_argument(FuzzedDataProvider &in, int last)
{
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        return in.ConsumeIntegral<int>();
    return in.ConsumeIntegralInRange(-1, last + 1);
}

unsigned consume_brightness(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return 0;
    case 1:
        return in.ConsumeIntegral<unsigned>();
    default:
        return in.ConsumeIntegralInRange(0u, 256u);
    }
}

void set_trigger(FuzzedDataProvider &in)
{
    const int id = consume_argument(in, 22);
    const int code = consume_argument(in, 9);
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: // outside the contract, but a host bug must not crash the service
        plugin_set_trigger(id, nullptr, code);
        break;
    case 1:
        plugin_set_trigger(id, "", code);
        break;
    case 2: {
        const std::string name(in.ConsumeIntegralInRange<size_t>(0, LONG_NAME),
                               in.ConsumeIntegral<char>());
        plugin_set_trigger(id, name.c_str(), code);
        break;
    }
    case 3:
        plugin_set_trigger(id, "timer", code);
        break;
    default: {
        const std::string name = in.ConsumeRandomLengthString(256);
        plugin_set_trigger(id, name.c_str(), code);
        break;
    }
    }
}

call make_call(FuzzedDataProvider &in, int &inits_left)
{
    const call made = consume_call(in);
    switch (made) {
    case call::init:
        if (inits_left == 0)
            return call::get_global_brightness;
        --inits_left;
        plugin_init();
        break;
    case call::exit:
        plugin_exit();
        break;
    case call::set_action: {
        const int id = consume_argument(in, 22);
        const int result = plugin_set_action(id, consume_argument(in, 9));
        if (result != 0 && result != 1)
            abort();
        break;
    }
    case call::set_trigger:
        set_trigger(in);
        break;
    case call::set_networkled_mode: {
        const int result = plugin_set_networkled_mode(in.ConsumeIntegral<int>());
        if (result != 0 && result != 1)
            abort();
        break;
    }
    case call::set_global_brightness:
        plugin_set_global_brightness(consume_brightness(in));
        break;
    case call::get_global_brightness:
        plugin_get_global_brightness();
        break;
    case call::set_green_powerled_control:
        plugin_set_green_powerled_control();
        break;
    }
    return made;
}

__attribute__((format(printf, 2, 0))) void check_logged(int priority, const char *format,
                                                        va_list args)
{
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    // The whole argument: a facility bit would override the host's facility.
    check_message(priority, text);
}

} // namespace

// The plug-in logs through the C library's syslog; the fuzzer takes every
// message instead, to check it and to keep it off the system's log.
extern "C" {
__attribute__((visibility("default"), format(printf, 2, 0))) void
vsyslog(int priority, const char *format, va_list args)
{
    check_logged(priority, format, args);
}

__attribute__((visibility("default"), format(printf, 2, 3))) void syslog(int priority,
                                                                         const char *format, ...)
{
    va_list args;
    va_start(args, format);
    check_logged(priority, format, args);
    va_end(args);
}

// Fortified builds call these instead.
__attribute__((visibility("default"), format(printf, 3, 0))) void
__vsyslog_chk(int priority, int, const char *format, va_list args)
{
    check_logged(priority, format, args);
}

__attribute__((visibility("default"), format(printf, 3, 4))) void
__syslog_chk(int priority, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    check_logged(priority, format, args);
    va_end(args);
}

int LLVMFuzzerInitialize(int *, char ***)
{
    enter_private_sysfs();
    snapshot_loaded_table();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const board_layout board = consume_board(in);
    build_board(board);
    restore_loaded_table();

    bool initialised = false;
    int inits_left = MAX_INITS;
    for (int calls = 0; calls < MAX_CALLS && in.remaining_bytes() > 0; ++calls) {
        const call made = make_call(in, inits_left);
        initialised = initialised || made == call::init;
        check_table(board, initialised);
        if (made == call::exit)
            check_released();
    }
    plugin_exit();
    check_released();
    return 0;
}
}
