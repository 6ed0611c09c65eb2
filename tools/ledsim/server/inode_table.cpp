// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/inode_table.h"

inode_table::inode_table()
{
    by_number[ROOT] = {{"/", 0, 0}, 1, {}};
    by_node[{"/", 0, 0}] = ROOT;
}

uint64_t inode_table::look_up(const node_identity &node)
{
    const auto found = by_node.find(node);
    if (found != by_node.end()) {
        ++by_number.at(found->second).lookups;
        return found->second;
    }
    const uint64_t number = ++last_number;
    by_number[number] = {node, 1, {}};
    by_node[node] = number;
    return number;
}

void inode_table::forget(uint64_t number, uint64_t lookups)
{
    const auto found = by_number.find(number);
    if (number == ROOT || found == by_number.end())
        return;
    if (found->second.lookups > lookups) {
        found->second.lookups -= lookups;
        return;
    }
    by_node.erase(found->second.node);
    by_number.erase(found);
}

inode_table::inode *inode_table::find(uint64_t number)
{
    const auto found = by_number.find(number);
    return found == by_number.end() ? nullptr : &found->second;
}
