// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/kernfs_order.h"

#include <algorithm>
#include <climits>
#include <cstdint>

unsigned kernfs_name_hash(const std::string &name)
{
    // partial_name_hash over each (signed) char, then end_name_hash, that
    // is hash_64(hash, 32).
    uint64_t hash = 0;
    for (const char c : name) {
        const auto byte = static_cast<uint64_t>(static_cast<int64_t>(c));
        hash = (hash + (byte << 4) + (byte >> 4)) * 11;
    }
    auto folded = static_cast<unsigned>((hash * 0x61C8864680B583EBULL) >> 32);
    folded &= 0x7fffffffU;
    // kernfs keeps 0, 1 and INT_MAX for the dot entries and the end.
    if (folded < 2)
        folded += 2;
    if (folded >= INT_MAX)
        folded = INT_MAX - 1;
    return folded;
}

void sort_as_kernfs(std::vector<std::string> &names)
{
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const unsigned ha = kernfs_name_hash(a);
        const unsigned hb = kernfs_name_hash(b);
        return ha != hb ? ha < hb : a < b;
    });
}
