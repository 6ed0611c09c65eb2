// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/input_file.h"

#include "common/text_escape.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than any board.
constexpr size_t MAX_INPUT_BYTES = size_t{256} << 20;
// Far more than a trace's longest line: a write of a page of bytes, each
// escaped as four.
constexpr size_t MAX_LINE_BYTES = size_t{1} << 20;

} // namespace

bool read_input_file(const char *path, std::string &text, std::string &problem)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = escaped(path) + ": " + strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    ssize_t length = 0;
    // The size is tested after the read and before the append, so the text can pass the limit by
    // at most one buffer before the loop stops. A file of exactly the limit still gets through,
    // and one more byte is refused below.
    while ((length = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= MAX_INPUT_BYTES)
        text.append(buffer, static_cast<size_t>(length));
    // Saved before close, which may set errno itself.
    const int error = errno;
    close(fd);
    if (length < 0)
        problem = escaped(path) + ": " + strerror(error);
    else if (text.size() > MAX_INPUT_BYTES)
        problem = escaped(path) + ": larger than " + std::to_string(MAX_INPUT_BYTES >> 20) +
                  " MiB, not a file of ledsim's";
    else
        return true;
    return false;
}

input_lines::input_lines(const char *path) : path_(path)
{
    // A constructor has no result to report a failure with, so the error is kept and each call of
    // next gives it.
    fd_ = open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        open_error_ = errno;
}

input_lines::~input_lines()
{
    if (fd_ >= 0)
        close(fd_);
}

size_t input_lines::number() const
{
    return number_;
}

bool input_lines::unterminated() const
{
    return unterminated_;
}

// Overwrites the buffer, so it may be called only once every byte in it has been taken. A read of
// no bytes is the end of the file, not a failure.
bool input_lines::fill(std::string &problem)
{
    const ssize_t length = read(fd_, buffer_, sizeof buffer_);
    if (length < 0) {
        problem = escaped(path_) + ": " + strerror(errno);
        return false;
    }
    start_ = 0;
    end_ = static_cast<size_t>(length);
    at_end_ = length == 0;
    return true;
}

bool input_lines::next(std::string &line, std::string &problem)
{
    if (fd_ < 0) {
        problem = escaped(path_) + ": " + strerror(open_error_);
        return false;
    }
    line.clear();
    for (;;) {
        // Once the end has been seen the file is not read again, so further calls keep returning
        // false.
        if (start_ == end_ && !at_end_ && !fill(problem))
            return false;
        if (start_ == end_) {
            // Nothing was gathered, so this is the plain end of the file. `problem` is left as it
            // was: a caller that tells the end from a failure by it must pass it in empty.
            if (line.empty())
                return false;
            ++number_;
            unterminated_ = true;
            return true;
        }
        const char *from = buffer_ + start_;
        const auto *newline = static_cast<const char *>(memchr(from, '\n', end_ - start_));
        // A line may span several buffers: without a newline, all that is left is taken and the
        // loop refills. From "ab\ncd" the first call takes 2 bytes and steps over the newline, the
        // second takes "cd", meets the end and returns it as unterminated.
        const size_t taken = newline ? static_cast<size_t>(newline - from) : end_ - start_;
        // Tested before the append, so `line` never grows past the limit. The line is not counted
        // yet, hence number_ + 1.
        if (line.size() + taken > MAX_LINE_BYTES) {
            problem = escaped(path_) + ":" + std::to_string(number_ + 1) + ": a line longer than " +
                      std::to_string(MAX_LINE_BYTES >> 20) + " MiB, not a file of ledsim's";
            return false;
        }
        line.append(from, taken);
        start_ += taken;
        if (newline) {
            ++start_;
            ++number_;
            return true;
        }
    }
}
