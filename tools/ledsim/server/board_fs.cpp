// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/board_fs.h"

#include "server/sysfs_tree.h"
#include "server/trigger_timers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <unistd.h>

namespace {

// What sysfs reports for every attribute file, whatever it holds. (The
// kernel's trigger file, a binary attribute, reports 0; on FUSE a file of
// size 0 reads empty through sendfile, as busybox's cat reads, on kernels
// whose FUSE splices through the page cache even for direct I/O, 6.5 on.)
constexpr off_t SYSFS_FILE_SIZE = 4096;
// The inode number of an entry listed, as libfuse gives one it has not
// looked up: a reader may skip an entry of inode 0.
constexpr ino_t LISTED_INODE = 0xffffffff;

using node = sysfs_node;

served_board &served(fuse_req_t req)
{
    return *static_cast<served_board *>(fuse_req_userdata(req));
}

bool still_there(const sim_led &led, const open_file &f)
{
    const bool trigger_file = f.core_file.empty() && is_trigger_attribute(*f.file);
    return led.generation == f.generation &&
           (!trigger_file || led.trigger_generation == f.trigger_generation);
}

// Whether the node is a file its LED's trigger added.
bool is_trigger_node(const node &n)
{
    return n.kind == sysfs_kind::attribute_file && is_trigger_attribute(*n.file);
}

node_identity identity_of(const node &n)
{
    return {n.path, n.led ? n.led->generation : 0,
            is_trigger_node(n) ? n.led->trigger_generation : 0};
}

// identity_of(n) == id, without copying the path on every request.
bool is_node(const node_identity &id, const node &n)
{
    return id.path == n.path && id.generation == (n.led ? n.led->generation : 0) &&
           id.trigger_generation == (is_trigger_node(n) ? n.led->trigger_generation : 0);
}

// What setattr set on the node, if it still holds (see node_metadata).
const node_metadata *metadata_of(const served_board &s, const node &n)
{
    const auto found = s.metadata.find(n.path);
    if (found == s.metadata.end())
        return nullptr;
    const node_metadata &m = found->second;
    if (n.led && (m.generation != n.led->generation ||
                  (is_trigger_node(n) && m.trigger_generation != n.led->trigger_generation)))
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
                                                              : attribute_mode(*n.file));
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

// What getattr of the inode answers now, and after its node has gone.
void note_attributes(const served_board &s, const node &n, inode_table::inode &inode)
{
    describe(s, n, inode.attributes);
    inode.attributes.st_ino = inode.number;
}

// The node the inode was looked up as, if it is still there (0), with its
// attributes now; -ENOENT once it has gone, or for an inode not held. The
// caller holds the board's lock.
int node_of(served_board &s, fuse_ino_t ino, node &n, inode_table::inode *&inode)
{
    inode = s.inodes.find(ino);
    if (!inode || resolve_sysfs(s.state, inode->node.path.c_str(), n) != 0 ||
        !is_node(inode->node, n))
        return -ENOENT;
    note_attributes(s, n, *inode);
    return 0;
}

// Runs `act` on the inode's node under the board's lock. `act` answers
// the request itself, or returns the error to answer with, as a node gone
// is answered.
template <typename Act> void on_node(fuse_req_t req, fuse_ino_t ino, Act act)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    inode_table::inode *inode;
    int error = node_of(s, ino, n, inode);
    if (!error)
        error = act(s, n, *inode);
    if (error)
        fuse_reply_err(req, -error);
}

void board_lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    on_node(req, parent, [&](served_board &s, node &dir, inode_table::inode &) {
        node n;
        const std::string path = (dir.path == "/" ? "/" : dir.path + "/") + name;
        if (const int error = resolve_sysfs(s.state, path.c_str(), n))
            return error;
        inode_table::inode &looked_up = s.inodes.look_up(identity_of(n));
        note_attributes(s, n, looked_up);
        fuse_entry_param entry = {};
        entry.ino = looked_up.number;
        entry.attr = looked_up.attributes;
        // Timeouts of 0: every lookup and getattr reaches the board, so
        // that an unplugged LED vanishes at once.
        if (fuse_reply_entry(req, &entry) != 0)
            s.inodes.forget(entry.ino, 1); // the kernel never had it
        return 0;
    });
}

void board_forget(fuse_req_t req, fuse_ino_t ino, uint64_t lookups)
{
    served_board &s = served(req);
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        s.inodes.forget(ino, lookups);
    }
    fuse_reply_none(req);
}

void board_forget_multi(fuse_req_t req, size_t count, struct fuse_forget_data *forgets)
{
    served_board &s = served(req);
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        for (size_t i = 0; i < count; ++i)
            s.inodes.forget(forgets[i].ino, forgets[i].nlookup);
    }
    fuse_reply_none(req);
}

// A node gone keeps the attributes it last had, as a kernfs node does
// while a descriptor holds it (fstat on it).
void board_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    inode_table::inode *inode;
    node_of(s, ino, n, inode); // of a node gone, the inode alone
    if (inode)
        fuse_reply_attr(req, &inode->attributes, 0);
    else
        fuse_reply_err(req, ENOENT);
}

void board_opendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    on_node(req, ino, [&](served_board &s, node &n, inode_table::inode &) {
        if (!is_directory(n.kind))
            return -ENOTDIR;
        fi->fh = ++s.last_handle;
        s.open_directories[fi->fh] = {n.path, n.led ? n.led->generation : 0, {}};
        fuse_reply_open(req, fi);
        return 0;
    });
}

void board_readlink(fuse_req_t req, fuse_ino_t ino)
{
    on_node(req, ino, [&](served_board &, node &n, inode_table::inode &) {
        if (!is_link(n.kind))
            return -EINVAL;
        fuse_reply_readlink(req, sysfs_link_target(n).c_str());
        return 0;
    });
}

void board_releasedir(fuse_req_t req, fuse_ino_t, struct fuse_file_info *fi)
{
    served_board &s = served(req);
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        s.open_directories.erase(fi->fh);
    }
    fuse_reply_err(req, 0);
}

// Adds an entry to a listing, the offset of the next one its own.
void list(fuse_req_t req, std::string &listing, const std::string &name, mode_t type)
{
    struct stat st = {};
    st.st_ino = LISTED_INODE;
    st.st_mode = type; // for d_type
    const size_t size = fuse_add_direntry(req, nullptr, 0, name.c_str(), nullptr, 0);
    const size_t at = listing.size();
    listing.resize(at + size);
    fuse_add_direntry(req, listing.data() + at, size, name.c_str(), &st,
                      static_cast<off_t>(at + size));
}

// The directory as listed when a reader starts at its beginning: the
// reads that go on take the rest of that listing, so that one read in
// parts is of one moment.
void board_readdir(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, struct fuse_file_info *fi)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    open_directory &d = s.open_directories.at(fi->fh);
    if (offset == 0) {
        d.listing.clear();
        list(req, d.listing, ".", S_IFDIR);
        list(req, d.listing, "..", S_IFDIR);
        node n;
        if (resolve_sysfs(s.state, d.path.c_str(), n) == 0 &&
            (!n.led || n.led->generation == d.generation)) { // else its LED went
            for (const auto &[name, entry] : sysfs_entries(s.state, n)) {
                struct stat st;
                describe(s, entry, st);
                list(req, d.listing, name, st.st_mode & S_IFMT);
            }
        }
    }
    const size_t from = std::min(static_cast<size_t>(std::max<off_t>(offset, 0)), d.listing.size());
    fuse_reply_buf(req, d.listing.data() + from, std::min(size, d.listing.size() - from));
}

// The state of the driver core's files of the LED's device.
device_core_state &device_core_of(served_board &s, size_t led)
{
    device_core_state &state = s.device_core[led];
    if (state.generation != s.state.leds[led].generation)
        state = {false, false, s.state.leds[led].generation};
    return state;
}

void board_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    node n;
    inode_table::inode *inode;
    // As kernfs, which cannot open a node removed (through /proc/PID/fd).
    if (node_of(s, ino, n, inode) != 0) {
        fuse_reply_err(req, inode ? ENODEV : ENOENT);
        return;
    }
    if (is_directory(n.kind)) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    // sysfs refuses, at open and even to root, writing a file without a
    // store method and reading one without a show method.
    const bool core = n.kind == sysfs_kind::device_core_file;
    const unsigned mode = core ? device_core_file_mode(n.core_file) : attribute_mode(*n.file);
    const int access = fi->flags & O_ACCMODE;
    int error = 0;
    if ((access != O_RDONLY && !(mode & 0222)) || (access != O_WRONLY && !(mode & 0444)))
        error = EACCES;
    else if (!core && n.file == &brightness_attribute && n.led->faults.open_brightness_errno)
        error = n.led->faults.open_brightness_errno;
    if (error) {
        fuse_reply_err(req, error);
        return;
    }
    fi->fh = ++s.last_handle;
    open_file &f = s.open_files[fi->fh];
    f.led = static_cast<size_t>(n.led - s.state.leds.data());
    f.file = n.file;
    f.generation = n.led->generation;
    f.trigger_generation = n.led->trigger_generation;
    f.core_file = n.core_file;
    // Every read reaches the board and shows its state now.
    fi->direct_io = 1;
    if (fuse_reply_open(req, fi) != 0)
        s.open_files.erase(fi->fh);
}

void board_release(fuse_req_t req, fuse_ino_t, struct fuse_file_info *fi)
{
    served_board &s = served(req);
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        s.open_files.erase(fi->fh);
    }
    fuse_reply_err(req, 0);
}

void board_read(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, struct fuse_file_info *fi)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    catch_up(s);
    open_file &f = s.open_files.at(fi->fh);
    const sim_led &led = s.state.leds[f.led];
    if (!still_there(led, f)) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    // A read that does not go on where the last one ended makes the text
    // anew, as a seq_file does; `trigger` is a binary attribute, whose
    // every read makes it anew.
    if (offset == 0 || offset != f.read_end || f.file == &trigger_attribute) {
        f.read_yet = true;
        const int error = f.core_file.empty() ? read_attribute(s.state, led, *f.file, f.shown)
                                              : show_device_core_file(device_core_of(s, f.led),
                                                                      f.core_file, f.shown);
        if (error) {
            fuse_reply_err(req, -error);
            return;
        }
    }
    const std::string &text = f.shown;
    if (offset < 0 || static_cast<size_t>(offset) >= text.size()) {
        f.read_end = offset;
        fuse_reply_buf(req, nullptr, 0);
        return;
    }
    const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
    f.read_end = offset + static_cast<off_t>(count);
    fuse_reply_buf(req, text.data() + offset, count);
}

void board_write(fuse_req_t req, fuse_ino_t, const char *bytes, size_t size, off_t,
                 struct fuse_file_info *fi)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    catch_up(s);
    const open_file &f = s.open_files.at(fi->fh);
    sim_led &led = s.state.leds[f.led];
    const std::string_view written(bytes, size);
    int result;
    if (!f.core_file.empty()) { // the trace records the LED class alone
        result = still_there(led, f)
                     ? store_device_core_file(device_core_of(s, f.led), f.core_file, written)
                     : -ENODEV;
    } else {
        result = still_there(led, f) ? write_attribute(s.state, led, *f.file, written) : -ENODEV;
        s.writes.write(s.state.now, led.name, f.file->name, written, result);
        timers_may_have_moved(s);
    }
    if (result < 0)
        fuse_reply_err(req, -result);
    else
        fuse_reply_write(req, static_cast<size_t>(result));
}

// kernfs_iop_setattr: keeps what is set on the node, and its change time.
// A shell's "echo 1 > brightness" truncates first; sysfs lets it, as it
// lets root truncate a file it cannot write (kernfs ignores the size).
void board_setattr(fuse_req_t req, fuse_ino_t ino, struct stat *attr, int to_set,
                   struct fuse_file_info *)
{
    on_node(req, ino, [&](served_board &s, node &n, inode_table::inode &inode) {
        if ((to_set & FUSE_SET_ATTR_SIZE) && is_directory(n.kind))
            return -EISDIR;
        constexpr int METADATA = FUSE_SET_ATTR_MODE | FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID |
                                 FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME;
        if (to_set & METADATA) {
            const struct stat &st = inode.attributes;
            node_metadata m = {st.st_mode,
                               st.st_uid,
                               st.st_gid,
                               st.st_atim,
                               st.st_mtim,
                               {},
                               n.led ? n.led->generation : 0,
                               n.led ? n.led->trigger_generation : 0};
            clock_gettime(CLOCK_REALTIME, &m.ctime);
            if (to_set & FUSE_SET_ATTR_MODE)
                m.mode = (m.mode & S_IFMT) | (attr->st_mode & 07777);
            if (to_set & FUSE_SET_ATTR_UID)
                m.uid = attr->st_uid;
            if (to_set & FUSE_SET_ATTR_GID)
                m.gid = attr->st_gid;
            if (to_set & FUSE_SET_ATTR_ATIME)
                m.atime = to_set & FUSE_SET_ATTR_ATIME_NOW ? m.ctime : attr->st_atim;
            if (to_set & FUSE_SET_ATTR_MTIME)
                m.mtime = to_set & FUSE_SET_ATTR_MTIME_NOW ? m.ctime : attr->st_mtim;
            s.metadata[n.path] = m;
            note_attributes(s, n, inode);
        }
        fuse_reply_attr(req, &inode.attributes, 0);
        return 0;
    });
}

// generic_permission for root, the only user sysfs lets past the modes: it
// may read and write anything, but execute only what has an execute bit.
void board_access(fuse_req_t req, fuse_ino_t ino, int mask)
{
    on_node(req, ino, [&](served_board &, node &, inode_table::inode &inode) {
        const mode_t mode = inode.attributes.st_mode;
        if ((mask & X_OK) && S_ISREG(mode) && !(mode & 0111))
            return -EACCES;
        fuse_reply_err(req, 0);
        return 0;
    });
}

// kernfs_generic_poll: an event is pending until a read reaches the
// attribute; the LED class signals none after that.
void board_poll(fuse_req_t req, fuse_ino_t, struct fuse_file_info *fi,
                struct fuse_pollhandle *handle)
{
    served_board &s = served(req);
    const std::lock_guard<std::mutex> hold(s.lock);
    if (handle)
        fuse_pollhandle_destroy(handle);
    unsigned events = POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM;
    if (!s.open_files.at(fi->fh).read_yet)
        events |= POLLERR | POLLPRI;
    fuse_reply_poll(req, events);
}

// A sysfs directory has no create method: the VFS refuses a new file.
void board_create(fuse_req_t req, fuse_ino_t, const char *, mode_t, struct fuse_file_info *)
{
    fuse_reply_err(req, EACCES);
}

// kernfs refuses what only a kernel-side owner of the directory may do.
void refuse_name_change(fuse_req_t req, fuse_ino_t, const char *)
{
    fuse_reply_err(req, EPERM);
}

void refuse_mkdir(fuse_req_t req, fuse_ino_t, const char *, mode_t)
{
    fuse_reply_err(req, EPERM);
}

void refuse_symlink(fuse_req_t req, const char *, fuse_ino_t, const char *)
{
    fuse_reply_err(req, EPERM);
}

void refuse_link(fuse_req_t req, fuse_ino_t, fuse_ino_t, const char *)
{
    fuse_reply_err(req, EPERM);
}

void refuse_rename(fuse_req_t req, fuse_ino_t, const char *, fuse_ino_t, const char *, unsigned)
{
    fuse_reply_err(req, EPERM);
}

void refuse_mknod(fuse_req_t req, fuse_ino_t, const char *, mode_t, dev_t)
{
    fuse_reply_err(req, EPERM);
}

} // namespace

struct fuse_session *new_board_fs(served_board &board)
{
    static const struct fuse_lowlevel_ops operations = [] {
        struct fuse_lowlevel_ops ops = {};
        ops.lookup = board_lookup;
        ops.forget = board_forget;
        ops.forget_multi = board_forget_multi;
        ops.getattr = board_getattr;
        ops.setattr = board_setattr;
        ops.readdir = board_readdir;
        ops.readlink = board_readlink;
        ops.open = board_open;
        ops.read = board_read;
        ops.write = board_write;
        ops.release = board_release;
        ops.opendir = board_opendir;
        ops.releasedir = board_releasedir;
        ops.access = board_access;
        ops.poll = board_poll;
        ops.create = board_create;
        ops.mknod = refuse_mknod;
        ops.mkdir = refuse_mkdir;
        ops.unlink = refuse_name_change;
        ops.rmdir = refuse_name_change;
        ops.symlink = refuse_symlink;
        ops.link = refuse_link;
        ops.rename = refuse_rename;
        return ops;
    }();
    char program[] = "ledsim";
    char option[] = "-o";
    char names[] = "fsname=ledsim,subtype=ledsim";
    char *argv[] = {program, option, names, nullptr};
    struct fuse_args args = FUSE_ARGS_INIT(3, argv);
    struct fuse_session *fs = fuse_session_new(&args, &operations, sizeof operations, &board);
    fuse_opt_free_args(&args);
    return fs;
}
