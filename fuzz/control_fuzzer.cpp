// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Feeds the board's reader of control datagrams any request after the
// run's key. Whatever comes in, a request taken is the request's own
// words, and reads back the same from the text the command sends; a
// refusal is a reply the command takes whole and shows no control
// character; with a key that is not the run's, or past the longest
// datagram, any request is refused. The input is also taken as a name the
// command would send, which the board must read back as it was sent.
#include "common/text_escape.h"
#include "server/control_message.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <string>

namespace {

const std::string KEY = "00112233445566778899aabbccddeeff";
const std::string NOT_OURS = "this board answers its own run alone";

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, escaped(detail, 400).c_str());
    std::abort();
}

// The datagram as the board reads it: its first bytes, and its length.
control_reading receive(const std::string &datagram)
{
    return read_control_message(datagram.substr(0, MAX_CONTROL_MESSAGE), datagram.size(), KEY);
}

bool is_control(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// The command prints a refusal: it must come whole through the client's
// buffer, and show nothing a terminal would act on.
void check_refusal(const control_reading &read, const std::string &request)
{
    if (read.request)
        fail("a request both taken and refused", request);
    const std::string &reply = read.refusal;
    if (reply.empty() || reply.size() > MAX_CONTROL_MESSAGE)
        fail("a refusal the command cannot take whole", request);
    if (!g_utf8_validate(reply.data(), static_cast<gssize>(reply.size()), nullptr) ||
        std::any_of(reply.begin(), reply.end(), is_control))
        fail("a refusal with a control character or invalid UTF-8", reply);
}

bool has_ms(request_verb verb)
{
    return verb == request_verb::activity || verb == request_verb::advance;
}

bool same(const board_request &a, const board_request &b)
{
    return a.verb == b.verb && a.name == b.name && a.ms == b.ms;
}

// What a taken request holds: a name of one word, without control bytes,
// for all but an advance; milliseconds in range.
void check_taken(const board_request &taken, const std::string &request)
{
    const bool named = taken.verb != request_verb::advance;
    if (named == taken.name.empty() || taken.name.find(' ') != std::string::npos ||
        std::any_of(taken.name.begin(), taken.name.end(), is_control))
        fail("a request taken with a name of no word or of several", request);
    if (taken.ms > MAX_REQUEST_MS || (!has_ms(taken.verb) && taken.ms != 0))
        fail("a request taken with milliseconds out of range", request);
}

// The request as it came, but for the zeros before its milliseconds.
std::string without_leading_zeros(std::string request, request_verb verb)
{
    if (!has_ms(verb))
        return request;
    const size_t digits = request.rfind(' ') + 1;
    const size_t first = std::min(request.find_first_not_of('0', digits), request.size() - 1);
    return request.erase(digits, first - digits);
}

// The request read from the text the command sends for it.
void check_read_back(const board_request &request, const std::string &input)
{
    const control_reading back = receive(KEY + " " + request_text(request));
    if (!back.request || !same(*back.request, request))
        fail("a request the board does not read back as it was sent", input);
}

void check_request(const std::string &request)
{
    const std::string datagram = KEY + " " + request;
    const control_reading read = receive(datagram);
    if (!read.request) {
        check_refusal(read, request);
        if (datagram.size() > MAX_CONTROL_MESSAGE &&
            read.refusal != "a request longer than 512 bytes")
            fail("a datagram over 512 bytes refused for something else", read.refusal);
    } else {
        if (!read.refusal.empty())
            fail("a request taken with a refusal", request);
        check_taken(*read.request, request);
        if (request_text(*read.request) != without_leading_zeros(request, read.request->verb))
            fail("a request taken that is not its words", request);
        check_read_back(*read.request, request);
    }
    // However well formed, a request needs the run's whole key, and must
    // fit in a datagram.
    const size_t at = request.size() % KEY.size();
    std::string other_key = KEY;
    other_key[at] = other_key[at] == 'f' ? '0' : 'f';
    for (const std::string &wrong : {other_key, KEY.substr(0, at), KEY + "0"}) {
        const control_reading refused = receive(wrong + " " + request);
        if (refused.request || refused.refusal != NOT_OURS)
            fail("a request with a key not the run's, not refused as such", wrong);
    }
    const control_reading too_long = receive(datagram + std::string(MAX_CONTROL_MESSAGE, 'x'));
    if (too_long.request || too_long.refusal != "a request longer than 512 bytes")
        fail("a datagram over 512 bytes not refused as such", request);
}

// The command sends any name of printable bytes without white space
// (ledsim's main.cpp): the board reads it back whole, or refuses it as too
// long.
void check_name_sent(const std::string &name)
{
    if (name.empty() ||
        std::any_of(name.begin(), name.end(), [](char c) { return is_control(c) || c == ' '; }))
        return;
    unsigned long ms = 0;
    for (size_t i = 0; i < std::min<size_t>(name.size(), 4); ++i)
        ms = ms << 8 | static_cast<unsigned char>(name[i]);
    ms %= MAX_REQUEST_MS + 1;
    for (const request_verb verb :
         {request_verb::plug, request_verb::unplug, request_verb::activity}) {
        const board_request sent{verb, name, has_ms(verb) ? ms : 0};
        if (KEY.size() + 1 + request_text(sent).size() <= MAX_CONTROL_MESSAGE)
            check_read_back(sent, name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    check_request(input);
    check_name_sent(input);
    return 0;
}
