// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Who may watch the board: a request that names this run's server as its
// host, carries its token and, from a page, comes from its own origin.
// The page only watches: nothing it sends can change the board.
class web_guard {
public:
    // `authority`: the address and port the server is bound to, as a Host
    // header gives them ("127.0.0.1:8080", "[::1]:8080").
    explicit web_guard(std::string authority);

    // A new random token of 128 bits, as 32 hexadecimal digits.
    const std::string &token() const
    {
        return token_;
    }
    // The address a person opens: "http://AUTHORITY/?token=TOKEN".
    std::string url() const;

    enum class verdict { allowed, bad_request, forbidden };
    // `host` and `origin` as the request gives them (null when absent),
    // `token` its query's token (null when absent). The token is compared
    // in time independent of where it differs.
    verdict check(const char *host, const char *origin, const char *token) const;

private:
    std::string authority_;
    std::string token_;
};
