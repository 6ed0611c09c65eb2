// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/output_file.h"

#include "common/text_escape.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many symlinks as the kernel follows in one path.
constexpr int MAX_LINKS = 40;
constexpr int NEW_NAME_TRIES = 100;

const char *kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

std::string directory_of(const std::string &path)
{
    char *directory = g_path_get_dirname(path.c_str());
    std::string text = directory;
    g_free(directory);
    return text;
}

// Where symlink `link` points, relative to the directory that holds it.
bool follow(std::string &link)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0)
        return false;
    const std::string to(target, static_cast<size_t>(length));
    link = to.front() == '/' ? to : directory_of(link) + "/" + to;
    return true;
}

// The stream's writes, which keep the first error: a stdio stream keeps
// only that there was one, and errno is long gone when it is asked.
ssize_t write_keeping_error(void *cookie, const char *data, size_t length)
{
    auto *file = static_cast<output_file::descriptor *>(cookie);
    for (size_t done = 0; done < length;) {
        const ssize_t written = write(file->fd, data + done, length - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (!file->error)
                file->error = written < 0 ? errno : EIO;
            return done ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(length);
}

int close_descriptor(void *cookie)
{
    return close(static_cast<output_file::descriptor *>(cookie)->fd);
}

} // namespace

output_file::~output_file()
{
    if (stream_)
        fclose(stream_);
    if (!new_name_.empty())
        unlinkat(directory_fd_, new_name_.c_str(), 0);
    if (directory_fd_ >= 0)
        close(directory_fd_);
}

bool output_file::is_open() const
{
    return stream_ != nullptr;
}

FILE *output_file::stream()
{
    return stream_;
}

const std::string &output_file::path() const
{
    return path_;
}

// Finds the file `path_` leads to through any symlinks, which must be a
// regular file or nothing yet, and opens its directory. On failure `why`
// says what is wrong.
bool output_file::resolve(std::string &why)
{
    std::string target = path_;
    struct stat file;
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &file) != 0) {
            if (errno == ENOENT)
                break; // a new file, where a dangling symlink points too
            why = strerror(errno);
            return false;
        }
        if (!S_ISLNK(file.st_mode)) {
            target_exists_ = true;
            break;
        }
        if (links == MAX_LINKS || !follow(target)) {
            why = strerror(links == MAX_LINKS ? ELOOP : errno);
            return false;
        }
    }
    if (target_exists_ && !S_ISREG(file.st_mode)) {
        why = std::string(kind_of(file.st_mode)) + ", not a regular file";
        return false;
    }
    if (target.back() == '/') {
        why = "a directory's name, not a regular file's";
        return false;
    }
    if (target_exists_) {
        target_device_ = file.st_dev;
        target_inode_ = file.st_ino;
        target_mode_ = file.st_mode & 07777;
        target_owner_ = file.st_uid;
        target_group_ = file.st_gid;
    }
    char *name = g_path_get_basename(target.c_str());
    name_ = name;
    g_free(name);
    directory_ = directory_of(target);
    directory_fd_ = ::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd_ < 0 || fstat(directory_fd_, &file) != 0) {
        why = strerror(errno);
        return false;
    }
    directory_device_ = file.st_dev;
    directory_inode_ = file.st_ino;
    return true;
}

// A file of a name of its own beside the target, with the target's mode
// (and owner, as far as this user may give one away).
bool output_file::make_new_file(std::string &problem)
{
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < NEW_NAME_TRIES; ++tries) {
        new_name_ = "." + name_ + "." + std::to_string(g_random_int());
        fd =
            openat(directory_fd_, new_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        problem = std::string("cannot create a file in ") + directory_ + ": " + strerror(errno);
        new_name_.clear();
        return false;
    }
    if (target_exists_) {
        if (geteuid() == 0 && fchown(fd, target_owner_, target_group_) != 0)
            target_mode_ &= 0777; // no set-id bits on a file of another owner
        fchmod(fd, target_mode_);
    }
    file_.fd = fd;
    stream_ = fopencookie(&file_, "w", {nullptr, write_keeping_error, nullptr, close_descriptor});
    if (!stream_) {
        problem = strerror(errno);
        close(fd);
        return false;
    }
    return true;
}

bool output_file::open(const std::string &path, std::string &problem)
{
    path_ = path;
    std::string why;
    if (path.empty())
        why = strerror(ENOENT);
    else if (resolve(why) && make_new_file(why))
        return true;
    problem = "cannot write " + escaped(path) + ": " + why;
    return false;
}

bool output_file::same_target(const output_file &other) const
{
    return directory_fd_ >= 0 && other.directory_fd_ >= 0 &&
           directory_device_ == other.directory_device_ &&
           directory_inode_ == other.directory_inode_ && name_ == other.name_;
}

bool output_file::replaces(const std::string &path) const
{
    struct stat file;
    return target_exists_ && stat(path.c_str(), &file) == 0 && file.st_dev == target_device_ &&
           file.st_ino == target_inode_;
}

bool output_file::flush(std::string &problem)
{
    if (fflush(stream_) == 0 && !ferror(stream_))
        return true;
    problem = "cannot write " + escaped(path_) + ": " + strerror(file_.error ? file_.error : EIO);
    return false;
}

bool output_file::publish(std::string &problem)
{
    if (!flush(problem))
        return false;
    struct stat file;
    const char *why = nullptr;
    if (fsync(file_.fd) != 0)
        why = strerror(errno);
    // Made there since it was opened: still never replaced.
    else if (fstatat(directory_fd_, name_.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
             !S_ISREG(file.st_mode))
        why = kind_of(file.st_mode);
    else if (renameat(directory_fd_, new_name_.c_str(), directory_fd_, name_.c_str()) != 0)
        why = strerror(errno);
    if (why) {
        problem = "cannot write " + escaped(path_) + ": " + why;
        return false;
    }
    new_name_.clear();
    return true;
}

bool write_output_file(const std::string &path, const std::string &text, std::string &problem)
{
    output_file file;
    if (!file.open(path, problem))
        return false;
    fwrite(text.data(), 1, text.size(), file.stream());
    return file.publish(problem);
}
