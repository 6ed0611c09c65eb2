// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// What the differential test's shell cannot see of the LED class files:
// reads at offsets, errnos, directory entries, poll flags and descriptors
// held while their file goes. Run, as one static program, on the kernel's
// LEDs and on ledsim; prints one line.
// Usage: file_observer offsets|rdwr|refusals|types|names|poll PATH
//        file_observer held PATH... -- COMMAND...
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string outcome(int result)
{
    return result < 0 ? strerrorname_np(errno) : "ok";
}

// What one read gives, its newline shown as \n.
std::string text_of(ssize_t count, const char *bytes)
{
    if (count < 0)
        return strerrorname_np(errno);
    std::string text;
    for (ssize_t i = 0; i < count; ++i)
        text += bytes[i] == '\n' ? std::string("\\n") : std::string(1, bytes[i]);
    return "\"" + text + "\"";
}

void put(const std::string &path, const char *value)
{
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, value, strlen(value)) < 0)
        perror(path.c_str());
    close(fd);
}

// Set 123, read it all, set 45 from another descriptor: where does a read
// at offset 1 take its text from?
void offsets(const std::string &led)
{
    const std::string brightness = led + "/brightness";
    char bytes[16];
    put(brightness, "123");
    const int fd = open(brightness.c_str(), O_RDONLY);
    const ssize_t first = read(fd, bytes, sizeof bytes);
    std::printf("read %s", text_of(first, bytes).c_str());
    put(brightness, "45");
    std::printf(", pread at 1 %s", text_of(pread(fd, bytes, sizeof bytes, 1), bytes).c_str());
    put(brightness, "67");
    lseek(fd, 1, SEEK_SET);
    std::printf(", lseek 1 read %s", text_of(read(fd, bytes, sizeof bytes), bytes).c_str());
    std::printf(", read on %s", text_of(read(fd, bytes, sizeof bytes), bytes).c_str());
    std::printf(", one byte at 0 %s", text_of(pread(fd, bytes, 1, 0), bytes).c_str());
    put(brightness, "89");
    std::printf(", read on %s", text_of(read(fd, bytes, sizeof bytes), bytes).c_str());
    struct stat st;
    std::printf(", fstat %s", outcome(fstat(fd, &st)).c_str());
    std::printf(", lseek 0 SEEK_END %s\n",
                outcome(static_cast<int>(lseek(fd, 0, SEEK_END))).c_str());
    close(fd);
}

// One descriptor read and written: read, lseek 0, write 7, read.
void rdwr(const std::string &led)
{
    const std::string brightness = led + "/brightness";
    char bytes[16];
    put(brightness, "123");
    const int fd = open(brightness.c_str(), O_RDWR);
    std::printf("read %s", text_of(read(fd, bytes, sizeof bytes), bytes).c_str());
    lseek(fd, 0, SEEK_SET);
    std::printf(", write 7 %zd", write(fd, "7", 1));
    std::printf(", read %s\n", text_of(read(fd, bytes, sizeof bytes), bytes).c_str());
    close(fd);
}

// What sysfs refuses in an LED's directory, and what it lets root do.
void refusals(const std::string &led)
{
    const std::string brightness = led + "/brightness";
    std::printf("create %s",
                outcome(open((led + "/new").c_str(), O_CREAT | O_WRONLY, 0644)).c_str());
    std::printf(", mkdir %s", outcome(mkdir((led + "/new").c_str(), 0755)).c_str());
    std::printf(", unlink %s", outcome(unlink(brightness.c_str())).c_str());
    std::printf(", rmdir %s", outcome(rmdir(led.c_str())).c_str());
    std::printf(", rename %s", outcome(rename(brightness.c_str(), (led + "/new").c_str())).c_str());
    std::printf(", symlink %s", outcome(symlink("brightness", (led + "/new").c_str())).c_str());
    std::printf(", link %s", outcome(link(brightness.c_str(), (led + "/new").c_str())).c_str());
    std::printf(", truncate max_brightness %s",
                outcome(truncate((led + "/max_brightness").c_str(), 0)).c_str());
    std::printf(", open max_brightness to write %s",
                outcome(open((led + "/max_brightness").c_str(), O_WRONLY)).c_str());
    std::printf(", access X_OK %s", outcome(access(brightness.c_str(), X_OK)).c_str());
    std::printf(", W_OK %s", outcome(access((led + "/max_brightness").c_str(), W_OK)).c_str());
    std::printf(", directory X_OK %s\n", outcome(access(led.c_str(), X_OK)).c_str());
}

const char *type_name(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return "reg";
    case DT_DIR:
        return "dir";
    case DT_LNK:
        return "lnk";
    default:
        return "unknown";
    }
}

// The types readdir gives, in its order, each type once for a run of
// entries of one type ("dir dir lnk" -> "dir lnk").
void types(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d) {
        std::printf("%s\n", strerrorname_np(errno));
        return;
    }
    std::string seen;
    const char *last = "";
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] == '.')
            continue;
        const char *type = type_name(entry->d_type);
        if (strcmp(type, last) != 0)
            seen += std::string(seen.empty() ? "" : " ") + type;
        last = type;
    }
    closedir(d);
    std::printf("%s\n", seen.c_str());
}

// The names readdir gives, in its order, one a line (busybox's ls sorts).
void names(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d) {
        std::printf("%s\n", strerrorname_np(errno));
        return;
    }
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] != '.')
            std::printf("%s\n", entry->d_name);
    }
    closedir(d);
}

std::string poll_flags(int fd)
{
    pollfd p = {fd, POLLIN | POLLPRI | POLLOUT, 0};
    if (poll(&p, 1, 0) < 0)
        return strerrorname_np(errno);
    std::string flags;
    for (const auto &[bit, name] : {std::pair{POLLIN, "IN"},
                                    {POLLPRI, "PRI"},
                                    {POLLOUT, "OUT"},
                                    {POLLERR, "ERR"},
                                    {POLLHUP, "HUP"}}) {
        if (p.revents & bit)
            flags += std::string(flags.empty() ? "" : "|") + name;
    }
    return flags;
}

// poll on a descriptor never read, then after a read.
void poll_file(const std::string &path)
{
    char bytes[4096];
    const int fd = open(path.c_str(), O_RDONLY);
    std::printf("before a read %s", poll_flags(fd).c_str());
    if (read(fd, bytes, sizeof bytes) < 0)
        perror(path.c_str());
    std::printf(", after %s\n", poll_flags(fd).c_str());
    close(fd);
}

// Whether COMMAND ran and succeeded.
bool run(char **command)
{
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    int status;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// What a descriptor held on a file that went gives: its fstat (type, mode,
// and a file's size), then a file's read, a directory's entries. Closes it.
std::string held_outcome(int fd)
{
    struct stat st;
    if (fstat(fd, &st) < 0) {
        const std::string failed = std::string("fstat ") + strerrorname_np(errno);
        close(fd);
        return failed;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", st.st_mode & 07777);
    if (!S_ISDIR(st.st_mode)) {
        char bytes[64];
        const ssize_t count = read(fd, bytes, sizeof bytes);
        close(fd);
        return std::string("fstat file ") + mode + " size " + std::to_string(st.st_size) +
               ", read " + text_of(count, bytes);
    }
    std::string seen = std::string("fstat dir ") + mode + ", lists";
    DIR *d = fdopendir(fd);
    errno = 0;
    while (const dirent *entry = readdir(d))
        seen += std::string(" ") + entry->d_name;
    if (errno)
        seen += std::string(" ") + strerrorname_np(errno);
    closedir(d);
    return seen;
}

// Holds each path open while COMMAND makes them go, then looks at them
// through the descriptors.
void held(const std::vector<std::string> &paths, char **command)
{
    std::vector<int> fds;
    for (const std::string &path : paths)
        fds.push_back(open(path.c_str(), O_RDONLY));
    if (!run(command))
        std::printf("(%s failed) ", command[0]);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
        std::printf("%s%s: %s", i ? "; " : "", name.c_str(),
                    fds[i] < 0 ? "not opened" : held_outcome(fds[i]).c_str());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "held") {
        std::vector<std::string> paths;
        int i = 2;
        for (; i < argc && std::string(argv[i]) != "--"; ++i)
            paths.emplace_back(argv[i]);
        if (i + 1 >= argc)
            return 2;
        held(paths, argv + i + 1);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: file_observer offsets|rdwr|refusals|types|names|poll PATH\n"
                             "       file_observer held PATH... -- COMMAND...\n");
        return 2;
    }
    const std::string what = argv[1];
    const std::string path = argv[2];
    if (what == "offsets")
        offsets(path);
    else if (what == "rdwr")
        rdwr(path);
    else if (what == "refusals")
        refusals(path);
    else if (what == "types")
        types(path);
    else if (what == "names")
        names(path);
    else if (what == "poll")
        poll_file(path);
    else
        return 2;
    return 0;
}
