// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"
#include "server/board_clock.h"
#include "server/device_core_files.h"
#include "server/inode_table.h"
#include "server/node_metadata.h"
#include "timeline/trace_writer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// A file the command holds open. It remembers the LED's generations, so
// that it fails once the LED it was opened on is gone, or the trigger that
// made the file.
struct open_file {
    size_t led;
    const led_attribute *file = nullptr; // null for a device core file
    unsigned generation;
    unsigned trigger_generation;
    // What the read at offset 0 showed: later reads go on in it, as they do
    // in a sysfs attribute (a seq_file), so that a reader taking a byte at a
    // time sees one value, not the start of one and the end of the next.
    std::string shown;
    std::string core_file; // a file of the driver core's ("uevent"), not `file`
    off_t read_end = 0;    // where the last read ended
    // Whether a read reached the attribute: until one does, poll reports
    // an event, as kernfs does.
    bool read_yet = false;
};

// A directory the command holds open: one of an LED that went lists only
// its dot entries, as a kernfs directory removed does.
struct open_directory {
    std::string path;
    unsigned generation; // of its LED, if it belongs to one
    // The entries as listed when a reader last started at the beginning,
    // as FUSE directory entries: the reads that go on take the rest.
    std::string listing;
};

// A board as served: its LEDs, its time and where the requests to them
// are written down.
struct served_board {
    explicit served_board(trace &requests) : writes(requests) {}

    board state;
    trace &writes; // every write to an LED class file, every control request
    board_clock clock;
    time_t started = time(nullptr); // the files' times, as sysfs gives its creation
    // Guards everything above: the file system, the control channel, the
    // trigger timers and any view take it to read or change the board.
    std::mutex lock;
    // Set while the file system serves a request: the timer thread, when it
    // has more edges than it can run, lets the request have the lock first.
    std::atomic<bool> request_waiting{false};
    // Signalled, under `lock`, when the next trigger timer falls due before
    // `timers_wake_at`, the time the timer thread sleeps until.
    std::condition_variable timers_changed;
    std::optional<usec> timers_wake_at;
    // With a virtual clock, the time an advance under way goes to.
    std::optional<usec> advancing_to;
    // The inodes the kernel holds (also under `lock`, as all below).
    inode_table inodes;
    // The open files by their FUSE handles.
    std::map<uint64_t, open_file> open_files;
    std::map<uint64_t, open_directory> open_directories;
    uint64_t last_handle = 0;
    // What the driver core's files were told, by LED.
    std::map<size_t, device_core_state> device_core;
    // What setattr changed, by path below /sys.
    std::map<std::string, node_metadata> metadata;
};
