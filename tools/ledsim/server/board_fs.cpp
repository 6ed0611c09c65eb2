// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/board_fs.h"

#include "server/trigger_timers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <unistd.h>

namespace {

// What sysfs reports for every attribute file, whatever it holds. (The
// kernel's trigger file, a binary attribute, reports 0; on FUSE a file of
// size 0 reads empty through sendfile, as busybox's cat reads.)
constexpr off_t SYSFS_FILE_SIZE = 4096;

served_board &served()
{
    return *static_cast<served_board *>(fuse_get_context()->private_data);
}

constexpr attribute attribute_at(size_t i)
{
    return static_cast<attribute>(i);
}
constexpr size_t ATTRIBUTE_COUNT = static_cast<size_t>(attribute::MAX);

// A path below the mount point: "/", "/LED" or "/LED/ATTRIBUTE".
struct node {
    sim_led *led = nullptr;
    bool is_file = false;
    attribute file = attribute::brightness;
};

// The caller holds the board's lock.
int resolve(const char *path, node &n)
{
    if (strcmp(path, "/") == 0)
        return 0;
    const char *name = path + 1;
    const char *slash = strchr(name, '/');
    const std::string led_name(name, slash ? static_cast<size_t>(slash - name) : strlen(name));
    n.led = find_led(served().state, led_name);
    if (!n.led || !n.led->plugged)
        return -ENOENT;
    if (!slash)
        return 0;
    for (size_t i = 0; i < ATTRIBUTE_COUNT; ++i) {
        const attribute a = attribute_at(i);
        if (strcmp(slash + 1, attribute_name(a)) == 0 && has_attribute(*n.led, a)) {
            n.is_file = true;
            n.file = a;
            return 0;
        }
    }
    return -ENOENT;
}

bool still_there(const sim_led &led, const open_file &f)
{
    const bool class_file = f.file == attribute::brightness ||
                            f.file == attribute::max_brightness || f.file == attribute::trigger;
    return led.generation == f.generation &&
           (class_file || led.trigger_generation == f.trigger_generation);
}

void *board_init(struct fuse_conn_info *, struct fuse_config *config)
{
    // Every lookup and read reaches the board, so that an unplugged LED
    // vanishes at once and every read shows the current state.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    return fuse_get_context()->private_data;
}

int board_getattr(const char *path, struct stat *st, struct fuse_file_info *)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    memset(st, 0, sizeof *st);
    st->st_atime = st->st_mtime = st->st_ctime = s.started;
    st->st_uid = getuid();
    st->st_gid = getgid();
    if (n.is_file) {
        st->st_mode = S_IFREG | attribute_mode(n.file);
        st->st_nlink = 1;
        st->st_size = SYSFS_FILE_SIZE;
    } else {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    }
    return 0;
}

int board_readdir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t,
                  struct fuse_file_info *, enum fuse_readdir_flags)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    if (n.is_file)
        return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    if (n.led) {
        for (size_t i = 0; i < ATTRIBUTE_COUNT; ++i) {
            if (has_attribute(*n.led, attribute_at(i)))
                fill(buffer, attribute_name(attribute_at(i)), nullptr, 0, FUSE_FILL_DIR_PLUS);
        }
        return 0;
    }
    for (const sim_led &led : s.state.leds) {
        if (led.plugged)
            fill(buffer, led.name.c_str(), nullptr, 0, FUSE_FILL_DIR_PLUS);
    }
    return 0;
}

int board_open(const char *path, struct fuse_file_info *fi)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    if (!n.is_file)
        return -EISDIR;
    // sysfs refuses, at open and even to root, writing a file without a
    // store method and reading one without a show method.
    const unsigned mode = attribute_mode(n.file);
    const int access = fi->flags & O_ACCMODE;
    if ((access != O_RDONLY && !(mode & 0222)) || (access != O_WRONLY && !(mode & 0444)))
        return -EACCES;
    if (n.file == attribute::brightness && n.led->faults.open_brightness_errno)
        return -n.led->faults.open_brightness_errno;
    fi->fh = ++s.last_handle;
    s.open_files[fi->fh] = {static_cast<size_t>(n.led - s.state.leds.data()),
                            n.file,
                            n.led->generation,
                            n.led->trigger_generation,
                            {}};
    fi->direct_io = 1;
    return 0;
}

int board_release(const char *, struct fuse_file_info *fi)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.open_files.erase(fi->fh);
    return 0;
}

int board_read(const char *, char *buffer, size_t size, off_t offset, struct fuse_file_info *fi)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    catch_up(s);
    open_file &f = s.open_files.at(fi->fh);
    const sim_led &led = s.state.leds[f.led];
    if (!still_there(led, f))
        return -ENODEV;
    // `trigger` is a binary attribute, whose every read makes its text anew.
    if (offset == 0 || f.shown.empty() || f.file == attribute::trigger) {
        const int error = read_attribute(s.state, led, f.file, f.shown);
        if (error)
            return error;
    }
    const std::string &text = f.shown;
    if (offset < 0 || static_cast<size_t>(offset) >= text.size())
        return 0;
    const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
    memcpy(buffer, text.data() + offset, count);
    return static_cast<int>(count);
}

int board_write(const char *, const char *bytes, size_t size, off_t, struct fuse_file_info *fi)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    catch_up(s);
    const open_file &f = s.open_files.at(fi->fh);
    sim_led &led = s.state.leds[f.led];
    const std::string_view written(bytes, size);
    const int result =
        still_there(led, f) ? write_attribute(s.state, led, f.file, written) : -ENODEV;
    s.writes.write(s.state.now, led.name, attribute_name(f.file), written, result);
    timers_may_have_moved(s);
    return result;
}

// A shell's "echo 1 > brightness" truncates first; sysfs lets it.
int board_truncate(const char *path, off_t, struct fuse_file_info *)
{
    const std::lock_guard<std::mutex> hold(served().lock);
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    return n.is_file && (attribute_mode(n.file) & 0222) ? 0 : -EACCES;
}

} // namespace

struct fuse *new_board_fs(served_board &board)
{
    static const struct fuse_operations operations = [] {
        struct fuse_operations ops = {};
        ops.init = board_init;
        ops.getattr = board_getattr;
        ops.readdir = board_readdir;
        ops.open = board_open;
        ops.read = board_read;
        ops.write = board_write;
        ops.release = board_release;
        ops.truncate = board_truncate;
        return ops;
    }();
    char program[] = "ledsim";
    char option[] = "-o";
    char names[] = "fsname=ledsim,subtype=ledsim";
    char *argv[] = {program, option, names, nullptr};
    struct fuse_args args = FUSE_ARGS_INIT(3, argv);
    struct fuse *fs = fuse_new(&args, &operations, sizeof operations, &board);
    fuse_opt_free_args(&args);
    return fs;
}
