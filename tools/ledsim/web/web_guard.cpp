// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/web_guard.h"

#include <cstdint>
#include <cstring>
#include <glib.h>
#include <sys/random.h>

namespace {

constexpr size_t TOKEN_BYTES = 16;

std::string random_token()
{
    unsigned char bytes[TOKEN_BYTES];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    std::string hex;
    for (const unsigned char b : bytes) {
        static const char DIGITS[] = "0123456789abcdef";
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 0xf];
    }
    return hex;
}

// Every byte is looked at whatever the first difference: the time taken
// tells nothing of how much of a guess was right.
bool same_secret(const std::string &secret, const char *given)
{
    const size_t length = strlen(given);
    uint8_t differs = length == secret.size() ? 0 : 1;
    for (size_t i = 0; i < secret.size(); ++i)
        differs |= static_cast<uint8_t>(secret[i] ^ (i < length ? given[i] : 0));
    return differs == 0;
}

} // namespace

web_guard::web_guard(std::string authority)
    : authority_(std::move(authority)), token_(random_token())
{
}

std::string web_guard::url() const
{
    return "http://" + authority_ + "/?token=" + token_;
}

web_guard::verdict web_guard::check(const char *host, const char *origin, const char *token) const
{
    if (!host)
        return verdict::bad_request;
    // Another name for this address is what a rebinding attack sends.
    if (g_ascii_strcasecmp(host, authority_.c_str()) != 0)
        return verdict::forbidden;
    if (origin && std::string(origin) != "http://" + authority_)
        return verdict::forbidden;
    if (!token || !same_secret(token_, token))
        return verdict::forbidden;
    return verdict::allowed;
}
