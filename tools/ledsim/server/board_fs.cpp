// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/board_fs.h"

#include "server/sysfs_tree.h"
#include "server/trigger_timers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <poll.h>
#include <unistd.h>

namespace {

// What sysfs reports for every attribute file, whatever it holds. (The
// kernel's trigger file, a binary attribute, reports 0; on FUSE a file of
// size 0 reads empty through sendfile, as busybox's cat reads, on kernels
// whose FUSE splices through the page cache even for direct I/O, 6.5 on.)
constexpr off_t SYSFS_FILE_SIZE = 4096;

served_board &served()
{
    return *static_cast<served_board *>(fuse_get_context()->private_data);
}

using node = sysfs_node;

// The caller holds the board's lock.
int resolve(const char *path, node &n)
{
    return resolve_sysfs(served().state, path, n);
}

// Whether the file is one a trigger adds, made anew with each trigger.
bool is_trigger_file(attribute a)
{
    return a != attribute::brightness && a != attribute::max_brightness && a != attribute::trigger;
}

bool still_there(const sim_led &led, const open_file &f)
{
    const bool trigger_file = f.core_file.empty() && is_trigger_file(f.file);
    return led.generation == f.generation &&
           (!trigger_file || led.trigger_generation == f.trigger_generation);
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

// What setattr set on the node, if it still holds (see node_metadata).
const node_metadata *metadata_of(const served_board &s, const node &n)
{
    const auto found = s.metadata.find(n.path);
    if (found == s.metadata.end())
        return nullptr;
    const node_metadata &m = found->second;
    const bool trigger_file = n.kind == sysfs_kind::attribute_file && is_trigger_file(n.file);
    if (n.led && (m.generation != n.led->generation ||
                  (trigger_file && m.trigger_generation != n.led->trigger_generation)))
        return nullptr;
    return &m;
}

// The node's attributes, as sysfs gives them until setattr changes them.
void describe(const served_board &s, const node &n, struct stat &st)
{
    memset(&st, 0, sizeof st);
    st.st_atime = st.st_mtime = st.st_ctime = s.started;
    st.st_uid = getuid();
    st.st_gid = getgid();
    if (is_directory(n.kind)) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else if (is_link(n.kind)) {
        st.st_mode = S_IFLNK | 0777;
        st.st_nlink = 1;
        st.st_size = static_cast<off_t>(sysfs_link_target(n).size());
    } else {
        st.st_mode =
            S_IFREG | (n.kind == sysfs_kind::device_core_file ? device_core_file_mode(n.core_file)
                                                              : attribute_mode(n.file));
        st.st_nlink = 1;
        st.st_size = SYSFS_FILE_SIZE;
    }
    if (const node_metadata *m = metadata_of(s, n)) {
        st.st_mode = m->mode;
        st.st_uid = m->uid;
        st.st_gid = m->gid;
        st.st_atim = m->atime;
        st.st_mtim = m->mtime;
        st.st_ctim = m->ctime;
    }
}

// Runs `act` on the node at `path` under the board's lock, or gives the
// errno of a path that leads nowhere.
template <typename Act> int on_node(const char *path, Act act)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    const int error = resolve(path, n);
    return error ? error : act(s, n);
}

int board_getattr(const char *path, struct stat *st, struct fuse_file_info *)
{
    return on_node(path, [&](served_board &s, node &n) {
        describe(s, n, *st);
        return 0;
    });
}

int board_opendir(const char *path, struct fuse_file_info *fi)
{
    return on_node(path, [&](served_board &s, node &n) {
        if (!is_directory(n.kind))
            return -ENOTDIR;
        fi->fh = ++s.last_handle;
        s.open_directories[fi->fh] = {n.path, n.led ? n.led->generation : 0};
        return 0;
    });
}

int board_readlink(const char *path, char *buffer, size_t size)
{
    return on_node(path, [&](served_board &, node &n) {
        if (!is_link(n.kind))
            return -EINVAL;
        snprintf(buffer, size, "%s", sysfs_link_target(n).c_str());
        return 0;
    });
}

int board_releasedir(const char *, struct fuse_file_info *fi)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.open_directories.erase(fi->fh);
    return 0;
}

int board_readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t,
                  struct fuse_file_info *fi, enum fuse_readdir_flags)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    const open_directory &d = s.open_directories.at(fi->fh);
    // Only the types, for d_type: a full entry would have libfuse look it
    // up, under the lock held here.
    const auto types_only = static_cast<fuse_fill_dir_flags>(0);
    struct stat st = {};
    st.st_mode = S_IFDIR;
    fill(buffer, ".", &st, 0, types_only);
    fill(buffer, "..", &st, 0, types_only);
    node n;
    if (resolve(d.path.c_str(), n) != 0 || (n.led && n.led->generation != d.generation))
        return 0; // its LED went
    for (const auto &[name, entry] : sysfs_entries(s.state, n)) {
        describe(s, entry, st);
        fill(buffer, name.c_str(), &st, 0, types_only);
    }
    return 0;
}

// The state of the driver core's files of the LED's device.
device_core_state &device_core_of(served_board &s, size_t led)
{
    device_core_state &state = s.device_core[led];
    if (state.generation != s.state.leds[led].generation)
        state = {false, false, s.state.leds[led].generation};
    return state;
}

int board_open(const char *path, struct fuse_file_info *fi)
{
    return on_node(path, [&](served_board &s, node &n) {
        if (is_directory(n.kind))
            return -EISDIR;
        // sysfs refuses, at open and even to root, writing a file without a
        // store method and reading one without a show method.
        const bool core = n.kind == sysfs_kind::device_core_file;
        const unsigned mode = core ? device_core_file_mode(n.core_file) : attribute_mode(n.file);
        const int access = fi->flags & O_ACCMODE;
        if ((access != O_RDONLY && !(mode & 0222)) || (access != O_WRONLY && !(mode & 0444)))
            return -EACCES;
        if (!core && n.file == attribute::brightness && n.led->faults.open_brightness_errno)
            return -n.led->faults.open_brightness_errno;
        fi->fh = ++s.last_handle;
        open_file &f = s.open_files[fi->fh];
        f.led = static_cast<size_t>(n.led - s.state.leds.data());
        f.file = n.file;
        f.generation = n.led->generation;
        f.trigger_generation = n.led->trigger_generation;
        f.core_file = n.core_file;
        fi->direct_io = 1;
        return 0;
    });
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
    // A read that does not go on where the last one ended makes the text
    // anew, as a seq_file does; `trigger` is a binary attribute, whose
    // every read makes it anew.
    if (offset == 0 || offset != f.read_end || f.file == attribute::trigger) {
        f.read_yet = true;
        const int error = f.core_file.empty() ? read_attribute(s.state, led, f.file, f.shown)
                                              : show_device_core_file(device_core_of(s, f.led),
                                                                      f.core_file, f.shown);
        if (error)
            return error;
    }
    const std::string &text = f.shown;
    if (offset < 0 || static_cast<size_t>(offset) >= text.size()) {
        f.read_end = offset;
        return 0;
    }
    const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
    memcpy(buffer, text.data() + offset, count);
    f.read_end = offset + static_cast<off_t>(count);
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
    if (!f.core_file.empty()) // the trace records the LED class alone
        return still_there(led, f)
                   ? store_device_core_file(device_core_of(s, f.led), f.core_file, written)
                   : -ENODEV;
    const int result =
        still_there(led, f) ? write_attribute(s.state, led, f.file, written) : -ENODEV;
    s.writes.write(s.state.now, led.name, attribute_name(f.file), written, result);
    timers_may_have_moved(s);
    return result;
}

// A shell's "echo 1 > brightness" truncates first; sysfs lets it, as it
// lets root truncate a file it cannot write (kernfs ignores the size).
int board_truncate(const char *path, off_t, struct fuse_file_info *)
{
    return on_node(path,
                   [&](served_board &, node &n) { return is_directory(n.kind) ? -EISDIR : 0; });
}

// kernfs_iop_setattr: keeps what is set on the node, and its change time.
template <typename Change> int set_metadata(const char *path, Change change)
{
    return on_node(path, [&](served_board &s, node &n) {
        struct stat st;
        describe(s, n, st);
        node_metadata m = {st.st_mode,
                           st.st_uid,
                           st.st_gid,
                           st.st_atim,
                           st.st_mtim,
                           {},
                           n.led ? n.led->generation : 0,
                           n.led ? n.led->trigger_generation : 0};
        clock_gettime(CLOCK_REALTIME, &m.ctime);
        change(m);
        s.metadata[n.path] = m;
        return 0;
    });
}

int board_chmod(const char *path, mode_t mode, struct fuse_file_info *)
{
    return set_metadata(path,
                        [mode](node_metadata &m) { m.mode = (m.mode & S_IFMT) | (mode & 07777); });
}

int board_chown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *)
{
    return set_metadata(path, [uid, gid](node_metadata &m) {
        if (uid != static_cast<uid_t>(-1))
            m.uid = uid;
        if (gid != static_cast<gid_t>(-1))
            m.gid = gid;
    });
}

int board_utimens(const char *path, const struct timespec times[2], struct fuse_file_info *)
{
    return set_metadata(path, [times](node_metadata &m) {
        for (const auto &[given, kept] : {std::pair{times[0], &m.atime}, {times[1], &m.mtime}}) {
            if (given.tv_nsec == UTIME_NOW)
                *kept = m.ctime;
            else if (given.tv_nsec != UTIME_OMIT)
                *kept = given;
        }
    });
}

// generic_permission for root, the only user sysfs lets past the modes: it
// may read and write anything, but execute only what has an execute bit.
int board_access(const char *path, int mask)
{
    return on_node(path, [&](served_board &s, node &n) {
        struct stat st;
        describe(s, n, st);
        return (mask & X_OK) && S_ISREG(st.st_mode) && !(st.st_mode & 0111) ? -EACCES : 0;
    });
}

// kernfs_generic_poll: an event is pending until a read reaches the
// attribute; the LED class signals none after that.
int board_poll(const char *, struct fuse_file_info *fi, struct fuse_pollhandle *handle,
               unsigned *events)
{
    served_board &s = served();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (handle)
        fuse_pollhandle_destroy(handle);
    *events = POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM;
    if (!s.open_files.at(fi->fh).read_yet)
        *events |= POLLERR | POLLPRI;
    return 0;
}

// A sysfs directory has no create method: the VFS refuses a new file.
int board_create(const char *, mode_t, struct fuse_file_info *)
{
    return -EACCES;
}

// kernfs refuses what only a kernel-side owner of the directory may do.
int refuse_name_change(const char *)
{
    return -EPERM;
}

int refuse_mkdir(const char *, mode_t)
{
    return -EPERM;
}

int refuse_link(const char *, const char *)
{
    return -EPERM;
}

int refuse_rename(const char *, const char *, unsigned)
{
    return -EPERM;
}

int refuse_mknod(const char *, mode_t, dev_t)
{
    return -EPERM;
}

} // namespace

struct fuse *new_board_fs(served_board &board)
{
    static const struct fuse_operations operations = [] {
        struct fuse_operations ops = {};
        ops.init = board_init;
        ops.getattr = board_getattr;
        ops.readdir = board_readdir;
        ops.readlink = board_readlink;
        ops.open = board_open;
        ops.read = board_read;
        ops.write = board_write;
        ops.release = board_release;
        ops.truncate = board_truncate;
        ops.opendir = board_opendir;
        ops.releasedir = board_releasedir;
        ops.chmod = board_chmod;
        ops.chown = board_chown;
        ops.utimens = board_utimens;
        ops.access = board_access;
        ops.poll = board_poll;
        ops.create = board_create;
        ops.mknod = refuse_mknod;
        ops.mkdir = refuse_mkdir;
        ops.unlink = refuse_name_change;
        ops.rmdir = refuse_name_change;
        ops.symlink = refuse_link;
        ops.link = refuse_link;
        ops.rename = refuse_rename;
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
