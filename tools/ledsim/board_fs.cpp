// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "board_fs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <unistd.h>

namespace {

// Serves the simulated board through FUSE, laid out like /sys/class/leds: a directory for each
// plugged LED with a file for each attribute. Operations on paths look the LED up afresh through
// resolve, while reads and writes use only the handle that board_open packed into fi->fh. That
// handle holds the LED's index, so the board's list must keep its order while files are open. The
// handlers share one served_board, which new_board_fs gives to FUSE and served() fetches back, and
// writes are recorded there with their results.
constexpr attribute ATTRIBUTES[] = {attribute::brightness, attribute::max_brightness,
                                    attribute::trigger};
// What sysfs reports for every attribute file, whatever it holds.
constexpr off_t SYSFS_FILE_SIZE = 4096;

// Works only inside a handler, where FUSE has set up the context.
served_board &served()
{
    return *static_cast<served_board *>(fuse_get_context()->private_data);
}

// A path below the mount point: "/", "/LED" or "/LED/ATTRIBUTE".
struct node {
    // Stays null for the mount point itself.
    sim_led *led = nullptr;
    bool is_file = false;
    attribute file = attribute::brightness;
};

bool has_file(const sim_led &led, attribute a)
{
    return a != attribute::trigger || led.has_trigger;
}

// Fills n for a path that exists, else returns -ENOENT. For "/power:red/trigger" the LED name is
// "power:red" and the rest, "trigger", is compared with the attribute names; "/" leaves n at its
// defaults.
int resolve(const char *path, node &n)
{
    if (strcmp(path, "/") == 0)
        return 0;
    const char *name = path + 1;
    const char *slash = strchr(name, '/');
    const std::string led_name(name, slash ? static_cast<size_t>(slash - name) : strlen(name));
    n.led = find_led(served().state, led_name);
    // An unplugged LED is still in the board's list, so finding it is not enough.
    if (!n.led || !n.led->plugged)
        return -ENOENT;
    if (!slash)
        return 0;
    for (attribute a : ATTRIBUTES) {
        if (strcmp(slash + 1, attribute_name(a)) == 0 && has_file(*n.led, a)) {
            n.is_file = true;
            n.file = a;
            return 0;
        }
    }
    // Also the answer for a trigger file the LED lacks and for anything deeper, as "trigger/x"
    // matches no attribute name.
    return -ENOENT;
}

// An open file names its LED, attribute and the LED's generation, so that
// it fails once the LED it was opened on is gone.
uint64_t file_handle(const board &b, const sim_led &led, attribute a)
{
    // The subtraction needs led to be an element of b.leds itself, not a copy.
    const auto index = static_cast<uint64_t>(&led - b.leds.data());
    // The generation takes the low 32 bits, the attribute the 8 above and the index the rest:
    // index 2, trigger (2) and generation 1 give 0x20200000001. led_of, attribute_of and
    // still_there must use the same layout.
    return index << 40 | static_cast<uint64_t>(a) << 32 | led.generation;
}

sim_led &led_of(board &b, uint64_t handle)
{
    return b.leds[handle >> 40];
}

attribute attribute_of(uint64_t handle)
{
    return static_cast<attribute>((handle >> 32) & 0xff);
}

// Every unplug changes the generation.
bool still_there(const sim_led &led, uint64_t handle)
{
    return led.generation == static_cast<unsigned>(handle & 0xffffffff);
}

void *board_init(struct fuse_conn_info *, struct fuse_config *config)
{
    // Every lookup and read reaches the board, so that an unplugged LED
    // vanishes at once and every read shows the current state.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    // What this returns becomes the private_data of later calls, so returning anything else would
    // break served().
    return fuse_get_context()->private_data;
}

int board_getattr(const char *path, struct stat *st, struct fuse_file_info *)
{
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    memset(st, 0, sizeof *st);
    st->st_atime = st->st_mtime = st->st_ctime = served().started;
    st->st_uid = getuid();
    st->st_gid = getgid();
    if (n.is_file) {
        st->st_mode = S_IFREG | (n.file == attribute::max_brightness ? 0444 : 0644);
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
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    if (n.is_file)
        return -ENOTDIR;
    // Passing 0 as the offset of each entry tells FUSE that the whole listing is delivered in one
    // call.
    fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    if (n.led) {
        for (attribute a : ATTRIBUTES) {
            if (has_file(*n.led, a))
                fill(buffer, attribute_name(a), nullptr, 0, FUSE_FILL_DIR_PLUS);
        }
        return 0;
    }
    for (const sim_led &led : served().state.leds) {
        if (led.plugged)
            fill(buffer, led.name.c_str(), nullptr, 0, FUSE_FILL_DIR_PLUS);
    }
    return 0;
}

int board_open(const char *path, struct fuse_file_info *fi)
{
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    if (!n.is_file)
        return -EISDIR;
    // sysfs refuses writing a file without a store method at open, even
    // to root.
    if (n.file == attribute::max_brightness && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EACCES;
    // The fault strikes any open of the file, for reading as well as writing.
    if (n.file == attribute::brightness && n.led->faults.open_brightness_errno)
        return -n.led->faults.open_brightness_errno;
    fi->fh = file_handle(served().state, *n.led, n.file);
    // With direct I/O a read ends where board_read returns 0, not at the 4096 bytes that
    // board_getattr reports.
    fi->direct_io = 1;
    return 0;
}

int board_read(const char *, char *buffer, size_t size, off_t offset, struct fuse_file_info *fi)
{
    board &b = served().state;
    const sim_led &led = led_of(b, fi->fh);
    // The index in the handle still leads to the LED after an unplug, since it stays in the list;
    // only the generation shows that the file is dead.
    if (!still_there(led, fi->fh))
        return -ENODEV;
    std::string text;
    const int error = read_attribute(b, led, attribute_of(fi->fh), text);
    if (error)
        return error;
    // At or past the end the answer is 0 bytes, which is how a reader learns that the file is
    // finished.
    if (offset < 0 || static_cast<size_t>(offset) >= text.size())
        return 0;
    // For "255\n" read from offset 2 with room for 100 bytes, this is 2.
    const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
    memcpy(buffer, text.data() + offset, count);
    return static_cast<int>(count);
}

int board_write(const char *, const char *bytes, size_t size, off_t, struct fuse_file_info *fi)
{
    served_board &s = served();
    sim_led &led = led_of(s.state, fi->fh);
    const attribute a = attribute_of(fi->fh);
    // The offset is ignored, because each write is a whole new value.
    const std::string_view written(bytes, size);
    const int result =
        still_there(led, fi->fh) ? write_attribute(s.state, led, a, written) : -ENODEV;
    // Runs after the attempt and for refused writes and dead files too, so the record shows the
    // error as well as the bytes.
    s.writes.write(led.name, attribute_name(a), written, result);
    return result;
}

// A shell's "echo 1 > brightness" truncates first; sysfs lets it.
int board_truncate(const char *path, off_t, struct fuse_file_info *)
{
    node n;
    const int error = resolve(path, n);
    if (error)
        return error;
    // Accepting the call changes nothing: the old value stays until the write that follows.
    // Directories and max_brightness are refused.
    return n.is_file && n.file != attribute::max_brightness ? 0 : -EACCES;
}

} // namespace

struct fuse *new_board_fs(served_board &board)
{
    // Built once, on the first call; operations not set here stay null, which tells FUSE that they
    // are not implemented.
    static const struct fuse_operations operations = [] {
        struct fuse_operations ops = {};
        ops.init = board_init;
        ops.getattr = board_getattr;
        ops.readdir = board_readdir;
        ops.open = board_open;
        ops.read = board_read;
        ops.write = board_write;
        ops.truncate = board_truncate;
        return ops;
    }();
    char program[] = "ledsim";
    char option[] = "-o";
    char names[] = "fsname=ledsim,subtype=ledsim";
    char *argv[] = {program, option, names, nullptr};
    // FUSE_ARGS_INIT marks the list as not allocated, so fuse_opt_free_args leaves these local
    // arrays alone and frees only a list that FUSE put in its place.
    struct fuse_args args = FUSE_ARGS_INIT(3, argv);
    // The board is passed by address and becomes private_data, so it must outlive the file system.
    // The result is null if FUSE could not create it.
    struct fuse *fs = fuse_new(&args, &operations, sizeof operations, &board);
    fuse_opt_free_args(&args);
    return fs;
}
