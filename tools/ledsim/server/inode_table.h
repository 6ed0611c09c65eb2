// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tuple>

// What makes a node of the board's /sys the one it is: an LED plugged back
// under its name, or a trigger's file of a new activation, is another node
// at the same path, as it is another kernfs node on sysfs.
struct node_identity {
    std::string path;                // below /sys
    unsigned generation = 0;         // of the LED it belongs to, if any
    unsigned trigger_generation = 0; // of the activation that made a trigger's file

    bool operator<(const node_identity &other) const
    {
        return std::tie(path, generation, trigger_generation) <
               std::tie(other.path, other.generation, other.trigger_generation);
    }
};

// The inodes the kernel holds of the board: one for each node it has
// looked up, numbered as FUSE's node ids, kept until the kernel forgets
// every lookup of it. Numbers are never given twice.
class inode_table {
public:
    static constexpr uint64_t ROOT = 1; // FUSE's: held for the whole mount

    struct inode {
        uint64_t number;
        node_identity node;
        uint64_t lookups;
        // What getattr last answered, which it answers still once the node
        // has gone, as a descriptor held on sysfs keeps its node.
        struct stat attributes;
    };

    inode_table();

    // The inode of `node`, with one more lookup.
    inode &look_up(const node_identity &node);
    // Drops `lookups` of the inode's lookups; at none it is forgotten.
    void forget(uint64_t number, uint64_t lookups);
    // Null for a number not held.
    inode *find(uint64_t number);

private:
    std::map<uint64_t, inode> by_number_;
    std::map<node_identity, uint64_t> by_node_;
    uint64_t last_number_ = ROOT;
};
