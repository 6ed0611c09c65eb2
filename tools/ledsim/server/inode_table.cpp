// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/inode_table.h"

inode_table::inode_table()
{
    // Entered by hand in both maps, which must always agree: look_up uses at() on the number it
    // finds.
    by_number_[ROOT] = {ROOT, {"/", 0, 0}, 1, {}};
    by_node_[{"/", 0, 0}] = ROOT;
}

inode_table::inode &inode_table::look_up(const node_identity &node)
{
    const auto found = by_node_.find(node);
    if (found != by_node_.end()) {
        inode &held = by_number_.at(found->second);
        ++held.lookups;
        return held;
    }
    // Counting starts from ROOT, so the first node gets 2.
    const uint64_t number = ++last_number_;
    by_node_[node] = number;
    return by_number_[number] = {number, node, 1, {}};
}

void inode_table::forget(uint64_t number, uint64_t lookups)
{
    const auto found = by_number_.find(number);
    if (number == ROOT || found == by_number_.end())
        return;
    // Of 3 lookups, dropping 2 leaves 1; dropping 3 or more erases the inode instead of wrapping
    // below zero.
    if (found->second.lookups > lookups) {
        found->second.lookups -= lookups;
        return;
    }
    // Goes first, as the node is read through `found`, which the next erase invalidates.
    by_node_.erase(found->second.node);
    by_number_.erase(found);
}

inode_table::inode *inode_table::find(uint64_t number)
{
    const auto found = by_number_.find(number);
    return found == by_number_.end() ? nullptr : &found->second;
}
