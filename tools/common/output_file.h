// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

// A file a tool writes (a board, a recording, a trace, a picture, a VCD),
// written as a careful system tool writes one: only ever a regular file. A
// new name becomes a new file; an existing regular file is replaced
// atomically, keeping its mode; a symlink is written through to its target,
// as the shell's `>` would. A device node, a FIFO, a socket or a directory
// at the name is refused and left as it was. What is written goes to a new
// file beside the target, which `publish` puts in its place; until then,
// and if it never is, the target is untouched.
class output_file {
public:
    output_file() = default;
    ~output_file();
    output_file(const output_file &) = delete;
    output_file &operator=(const output_file &) = delete;

    // False with `problem` ("cannot write PATH: why") when `path` names no
    // place for a regular file, or the new file cannot be made there.
    bool open(const std::string &path, std::string &problem);
    bool is_open() const;
    // The new file, to write to (owned by this object).
    FILE *stream();
    // The name the user gave.
    const std::string &path() const;

    // Whether `other` would be published over the same file: one directory
    // (by device and inode) and one name, whatever names led there.
    bool same_target(const output_file &other) const;
    // Whether publishing would replace the file that `path` names now (the
    // tool's own input).
    bool replaces(const std::string &path) const;

    // Flushes what was written: false with `problem` when any of it could
    // not be written, saying why.
    bool flush(std::string &problem);
    // Flushes what was written and puts the new file in the target's place:
    // false with `problem` when either fails (the target is then as it was).
    bool publish(std::string &problem);

    // The new file's descriptor under the stream, and the first error
    // writing to it.
    struct descriptor {
        int fd = -1;
        int error = 0;
    };

private:
    bool resolve(std::string &problem);
    bool make_new_file(std::string &problem);

    std::string path_;
    std::string directory_, name_; // the target, symlinks followed
    int directory_fd_ = -1;
    dev_t directory_device_ = 0;
    ino_t directory_inode_ = 0;
    bool target_exists_ = false;
    dev_t target_device_ = 0;
    ino_t target_inode_ = 0;
    mode_t target_mode_ = 0;
    uid_t target_owner_ = 0;
    gid_t target_group_ = 0;
    std::string new_name_; // in directory_fd_, until published
    descriptor file_;
    FILE *stream_ = nullptr;
};

// Writes `text` to `path` as an output_file: false with `problem` on any
// failure, the file at `path` then as it was.
bool write_output_file(const std::string &path, const std::string &text, std::string &problem);
