// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Eleven days a request at most, so that the board's time in microseconds
// stays far from overflowing however many requests come.
constexpr unsigned long MAX_REQUEST_MS = 1000000000;

// The longest datagram the board reads, and the longest reply its client
// reads.
constexpr size_t MAX_CONTROL_MESSAGE = 512;

enum class request_verb { plug, unplug, activity, advance };

// What the board is asked to do: "plug NAME", "unplug NAME", "activity
// NAME MS" or "advance MS".
struct board_request {
    request_verb verb;
    std::string name;     // the LED or the device trigger; empty for an advance
    unsigned long ms = 0; // activity and advance, at most MAX_REQUEST_MS
};

// The request as the command sends it, and as read_control_message reads
// it back.
std::string request_text(const board_request &request);

// A datagram read: the request it carries, or the reply that refuses it.
struct control_reading {
    std::optional<board_request> request;
    std::string refusal; // empty when there is a request
};

// `kept` is the datagram's first MAX_CONTROL_MESSAGE bytes at most,
// `length` its whole length, `key` the run's. The datagram is the key, a
// space and the request: words with one space between each, no control
// byte, a known verb with its words, milliseconds in decimal digits. A
// refusal names the first rule broken, with the request's words escaped.
control_reading read_control_message(const std::string &kept, size_t length,
                                     const std::string &key);
