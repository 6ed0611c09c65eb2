// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// What the simulated board costs, by its size:
//  - a write through a held descriptor to an LED's brightness, in paired
//    rounds against the same write to a minimal libfuse file system (one
//    file that takes every write) mounted beside it, on boards of 21 and
//    20,000 LEDs on the virtual clock;
//  - the trigger edges a second the board keeps up with on the machine's
//    clock, a trace written, for boards of growing size blinking at 50 ms
//    and at 1 ms: the edges the trace shows against those the kernel makes;
//  - what the trace costs: an advance of the virtual clock on 2,000 LEDs
//    blinking, traced against untraced, in paired rounds of a run each;
//  - what the recording costs as the board grows: an advance on 300, 3,000
//    and 20,000 LEDs blinking, with --record and without, in paired rounds.
//   board_bench --ledsim=PATH [--rounds=N] [--batch-us=N] [--seconds=N] [--cpus=A,B]
//               [--advance-rounds=N] [--record-rounds=N] [--record-ms=N]
//               [--measures=writes,edges,advance,record]
// The writes are measured twice: writer and servers pinned to CPU B, and
// the writer on A with the servers on B (by default the last two CPUs it
// may use). Inside "ledsim run" it runs itself as
//   board_bench --writes=LEDS --writer-cpu=N --rounds=N --batch-us=N --raw=FILE
//   board_bench --blink=MS --leds=LEDS --seconds=N
//   board_bench --advance=MS --blink=MS --leds=LEDS --raw=FILE
#define FUSE_USE_VERSION 35
#include "paired_rounds.h"
#include "server/control.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <fuse_lowlevel.h>
#include <glib.h>
#include <iostream>
#include <map>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char VALUE[] = "255\n";
constexpr size_t VALUE_LENGTH = sizeof VALUE - 1;
constexpr const char *LEDS = "/sys/class/leds";
constexpr int WRITE_BOARD_SIZES[] = {21, 2000, 20000};
// Where the writer runs against the file systems' servers: on one CPU,
// each write wakes a server that must run in the writer's place, so every
// system call and wake-up of the server's loop counts; on two, the writer
// waits for a server woken on the other CPU.
struct placement {
    const char *name;
    bool one_cpu;
    double goal;
};
// The trace's cost: an advance of 10 s on 2,000 LEDs blinking at 50 ms.
constexpr int ADVANCE_LEDS = 2000;
constexpr unsigned long ADVANCE_DELAY_MS = 50;
constexpr long ADVANCE_MS = 10000;
// The recording's cost by board size: each advance with --record divided
// by the same without, and by the one on RECORD_BASE_SIZE LEDs; on
// RECORD_GOAL_SIZE LEDs, at most RECORD_GOAL times that.
constexpr int RECORD_BOARD_SIZES[] = {300, 3000, 20000};
constexpr int RECORD_BASE_SIZE = 300;
constexpr int RECORD_GOAL_SIZE = 3000;
constexpr double RECORD_GOAL = 12;
constexpr placement PLACEMENTS[] = {{"one CPU", true, 1.1}, {"two CPUs", false, 1.05}};
struct blink_case {
    int leds;
    unsigned long delay_ms;
};
constexpr blink_case BLINK_CASES[] = {{200, 50}, {2000, 50}, {20000, 50}, {200, 1},
                                      {2000, 1}, {5000, 1},  {10000, 1},  {20000, 1}};

std::string led_name(int i)
{
    return "led" + std::to_string(i) + ":red";
}

// Runs this process, and what it starts from now on, on `cpu` alone.
void pin_to(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<size_t>(cpu), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("cannot run on CPU " + std::to_string(cpu) + ": " +
                                 strerror(errno));
}

// The CPUs the benchmark runs on by default: the last two it may use, or
// the one twice.
std::pair<int, int> default_cpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error(std::string("cannot read the CPUs allowed: ") + strerror(errno));
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(static_cast<size_t>(cpu), &set))
            allowed.push_back(cpu);
    }
    if (allowed.empty())
        throw std::runtime_error("no CPU allowed");
    return {allowed[allowed.size() < 2 ? 0 : allowed.size() - 2], allowed.back()};
}

std::string write_board(int leds)
{
    gchar *path = nullptr;
    const int fd = g_file_open_tmp("board_bench-XXXXXX.ini", &path, nullptr);
    if (fd < 0)
        throw std::runtime_error("cannot make a board file");
    close(fd);
    std::ofstream out(path);
    out << "[board]\ntriggers=timer\n";
    for (int i = 0; i < leds; ++i)
        out << "[" << led_name(i) << "]\n";
    out << "[mark:red]\n";
    const std::string name = path;
    g_free(path);
    if (!out)
        throw std::runtime_error("cannot write " + name);
    return name;
}

// The minimal file system: a root holding one file, "brightness", that takes
// every write whole, on libfuse's low-level interface as the board is, and
// configured as the board: no caches (zero timeouts), direct I/O, one
// thread (libfuse's own session loop).
constexpr fuse_ino_t MINIMAL_FILE = 2;

struct stat minimal_stat(fuse_ino_t ino)
{
    struct stat st = {};
    st.st_ino = ino;
    st.st_mode = ino == FUSE_ROOT_ID ? S_IFDIR | 0755 : S_IFREG | 0644;
    st.st_nlink = ino == FUSE_ROOT_ID ? 2 : 1;
    st.st_size = ino == FUSE_ROOT_ID ? 0 : 4096;
    return st;
}

void minimal_lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    if (parent != FUSE_ROOT_ID || strcmp(name, "brightness") != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    struct fuse_entry_param entry = {};
    entry.ino = MINIMAL_FILE;
    entry.attr = minimal_stat(MINIMAL_FILE);
    fuse_reply_entry(req, &entry);
}

void minimal_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *)
{
    const struct stat st = minimal_stat(ino);
    fuse_reply_attr(req, &st, 0);
}

void minimal_open(fuse_req_t req, fuse_ino_t, struct fuse_file_info *fi)
{
    fi->direct_io = 1;
    fuse_reply_open(req, fi);
}

void minimal_write(fuse_req_t req, fuse_ino_t, const char *, size_t size, off_t,
                   struct fuse_file_info *)
{
    fuse_reply_write(req, size);
}

// In a process of its own, as the board is.
class minimal_fs {
public:
    minimal_fs()
    {
        gchar *dir = g_dir_make_tmp("board_bench-XXXXXX", nullptr);
        if (!dir)
            throw std::runtime_error("cannot make a mount point");
        mount_point_ = dir;
        g_free(dir);
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("cannot make a pipe");
        server_ = fork();
        if (server_ == 0) {
            close(ready[0]);
            _exit(serve(ready[1]));
        }
        close(ready[1]);
        char mounted = 0;
        const bool up = server_ > 0 && read(ready[0], &mounted, 1) == 1;
        close(ready[0]);
        if (!up)
            throw std::runtime_error("cannot mount a minimal FUSE file system at " + mount_point_);
    }
    ~minimal_fs()
    {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        rmdir(mount_point_.c_str());
    }
    std::string file() const
    {
        return mount_point_ + "/brightness";
    }

private:
    int serve(int ready) const
    {
        static struct fuse_lowlevel_ops ops = {};
        ops.lookup = minimal_lookup;
        ops.getattr = minimal_getattr;
        ops.open = minimal_open;
        ops.write = minimal_write;
        char program[] = "minimal";
        char *argv[] = {program, nullptr};
        struct fuse_args args = FUSE_ARGS_INIT(1, argv);
        struct fuse_session *fs = fuse_session_new(&args, &ops, sizeof ops, nullptr);
        fuse_opt_free_args(&args);
        if (!fs || fuse_set_signal_handlers(fs) != 0 ||
            fuse_session_mount(fs, mount_point_.c_str()) != 0)
            return 1;
        if (write(ready, "1", 1) != 1)
            return 1;
        close(ready);
        fuse_session_loop(fs);
        fuse_remove_signal_handlers(fs);
        fuse_session_unmount(fs);
        fuse_session_destroy(fs);
        return 0;
    }

    std::string mount_point_;
    pid_t server_ = -1;
};

int open_for_writing(const std::string &path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + strerror(errno));
    return fd;
}

variant held_write(const std::string &name, int fd)
{
    return {name, 1, [fd](size_t n) {
                return time_batch(n, [fd] {
                    if (pwrite(fd, VALUE, VALUE_LENGTH, 0) != static_cast<ssize_t>(VALUE_LENGTH))
                        throw std::runtime_error(std::string("a write failed: ") + strerror(errno));
                });
            }};
}

std::string size_label(int leds)
{
    return std::to_string(leds) + " LEDs";
}

// The groups as the table names them; `run` is only called inside a board.
std::vector<variant_group> write_groups(int leds, int board_fd, int minimal_fd)
{
    return {{size_label(leds),
             [] {},
             {held_write("minimal_fuse", minimal_fd), held_write("ledsim_write", board_fd)}}};
}

// Inside "ledsim run", on the server's CPU: the minimal file system
// started there, then the paired rounds written from `writer_cpu`.
int inside_writes(int leds, int writer_cpu, const round_settings &settings,
                  const std::string &raw_path)
{
    const minimal_fs minimal;
    pin_to(writer_cpu);
    const int minimal_fd = open_for_writing(minimal.file());
    const int board_fd =
        open_for_writing(std::string(LEDS) + "/" + led_name(leds - 1) + "/brightness");
    const std::vector<sample> samples =
        run_rounds(write_groups(leds, board_fd, minimal_fd), settings);
    close(board_fd);
    close(minimal_fd);
    std::ofstream raw(raw_path);
    write_samples(raw, samples);
    return raw ? 0 : 1;
}

void write_file(const std::string &path, const std::string &text)
{
    const int fd = open_for_writing(path);
    const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    if (written != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write " + path);
}

void start_blinking(int leds, unsigned long delay_ms)
{
    const std::string delay = std::to_string(delay_ms) + "\n";
    for (int i = 0; i < leds; ++i) {
        const std::string dir = std::string(LEDS) + "/" + led_name(i) + "/";
        write_file(dir + "trigger", "timer\n");
        write_file(dir + "delay_on", delay);
        write_file(dir + "delay_off", delay);
    }
}

// Inside "ledsim run" on the machine's clock: every LED blinks, and
// mark:red is lit for the seconds measured.
int inside_blink(int leds, unsigned long delay_ms, int seconds)
{
    start_blinking(leds, delay_ms);
    // Settled first: the board has run a while with all of them blinking.
    sleep(1);
    const std::string mark = std::string(LEDS) + "/mark:red/brightness";
    write_file(mark, "1\n");
    sleep(static_cast<unsigned>(seconds));
    write_file(mark, "0\n");
    return 0;
}

// Inside "ledsim run" on the virtual clock: every LED blinks, and the
// nanoseconds an advance of the board's time takes go to `raw_path`.
int inside_advance(int leds, unsigned long delay_ms, long advance_ms, const std::string &raw_path)
{
    start_blinking(leds, delay_ms);
    const auto start = std::chrono::steady_clock::now();
    if (control_request("advance " + std::to_string(advance_ms)) != 0)
        return 1;
    const auto took = std::chrono::steady_clock::now() - start;
    std::ofstream raw(raw_path);
    raw << std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() << "\n";
    return raw ? 0 : 1;
}

int run_program(const std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    int status = 0;
    GError *error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                      nullptr, &status, &error)) {
        const std::string why = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot run " + words[0] + ": " + why);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string self_path()
{
    gchar *self = g_file_read_link("/proc/self/exe", nullptr);
    const std::string path = self ? self : "";
    g_free(self);
    return path;
}

double seconds_of(const std::string &line)
{
    return std::stod(line.substr(0, line.find(' ')));
}

// The kernel's edges a second on `leds` LEDs blinking at `delay_ms`: one
// every delay, rounded up to 4 ms ticks.
double kernel_edges_per_second(int leds, unsigned long delay_ms)
{
    const unsigned long ticks = delay_ms ? (delay_ms + 3) / 4 : 1;
    return leds * 1000.0 / (4.0 * static_cast<double>(ticks));
}

// What the trace of a blinking board shows: the kernel edges a second
// while mark:red was lit, and the seconds from the first LED's trigger to
// the last LED's delay set, written while the LEDs before it blinked.
struct traced_blink {
    double edges_per_second;
    double setup_seconds;
};

traced_blink traced_blink_of(const std::string &trace_path)
{
    std::ifstream in(trace_path);
    double from = -1, to = -1, setup_from = -1, setup_to = -1;
    long edges = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" mark:red/brightness \"1\\n\"") != std::string::npos)
            from = seconds_of(line);
        else if (line.find(" mark:red/brightness \"0\\n\"") != std::string::npos)
            to = seconds_of(line);
        else if (from >= 0 && to < 0 && line.size() > 10 &&
                 line.compare(line.size() - 10, 10, " by kernel") == 0)
            ++edges;
        else if (setup_from < 0 && line.find("/trigger \"timer\\n\"") != std::string::npos)
            setup_from = seconds_of(line);
        else if (from < 0 && line.find("/delay_off \"") != std::string::npos)
            setup_to = seconds_of(line);
    }
    if (from < 0 || to <= from || setup_from < 0 || setup_to < setup_from)
        throw std::runtime_error(trace_path + ": no measured stretch");
    return {static_cast<double>(edges) / (to - from), setup_to - setup_from};
}

// What a run of an advance writes besides the board.
enum class advance_output { none, trace, recording };

// One "ledsim run" of an advance of `ms` on `leds` LEDs blinking: the
// nanoseconds the advance took.
std::int64_t timed_advance(const std::string &ledsim, const std::string &board, int leds, long ms,
                           advance_output output)
{
    const std::string raw = board + ".ns", written = board + ".out";
    std::vector<std::string> words = {ledsim, "run", "--virtual-clock"};
    if (output != advance_output::none)
        words.insert(words.end(),
                     {output == advance_output::trace ? "--trace" : "--record", written});
    words.insert(words.end(), {board, "--", self_path(), "--advance=" + std::to_string(ms),
                               "--blink=" + std::to_string(ADVANCE_DELAY_MS),
                               "--leds=" + std::to_string(leds), "--raw=" + raw});
    if (run_program(words) != 0)
        throw std::runtime_error("the advance on " + size_label(leds) + " failed");
    std::ifstream in(raw);
    std::int64_t nanoseconds = 0;
    if (!(in >> nanoseconds))
        throw std::runtime_error("no time in " + raw);
    unlink(raw.c_str());
    unlink(written.c_str());
    return nanoseconds;
}

// What a trace costs the board: an advance of the virtual clock with every
// LED blinking, traced against untraced, a run of ledsim each.
void advance_table(const std::string &ledsim, int rounds)
{
    const std::string board = write_board(ADVANCE_LEDS);
    const std::vector<variant_group> groups = {
        {size_label(ADVANCE_LEDS) + " at " + std::to_string(ADVANCE_DELAY_MS) + " ms",
         [] {},
         {{"advance", 1,
           [&](size_t) {
               return timed_advance(ledsim, board, ADVANCE_LEDS, ADVANCE_MS, advance_output::none);
           }},
          {"advance_traced", 1, [&](size_t) {
               return timed_advance(ledsim, board, ADVANCE_LEDS, ADVANCE_MS, advance_output::trace);
           }}}}};
    const std::vector<sample> samples = run_rounds(groups, {rounds, std::chrono::microseconds(0)});
    unlink(board.c_str());
    std::cout << "\"ledsim advance " << ADVANCE_MS
              << "\", every LED blinking, with a trace and without, " << rounds << " rounds:\n\n";
    print_table(std::cout, groups, {"board", "advance", {{"advance_traced", 3.0}}, true}, samples);
}

std::string record_variant(int leds, bool recorded)
{
    return (recorded ? "recorded " : "plain ") + std::to_string(leds);
}

// Median and interquartile range of `values`, as two table cells.
std::string spread_cells(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return ratio_text(quantile(values, 0.5)) + " | " + ratio_text(quantile(values, 0.25)) + "–" +
           ratio_text(quantile(values, 0.75));
}

long median_ms(std::vector<double> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return std::lround(quantile(nanoseconds, 0.5) / 1e6);
}

// Met when the whole interquartile range is inside the goal.
std::string record_goal_text(std::vector<double> ratios)
{
    std::sort(ratios.begin(), ratios.end());
    return "≤ " + std::to_string(static_cast<int>(RECORD_GOAL)) +
           (quantile(ratios, 0.75) <= RECORD_GOAL ? " met" : " missed");
}

// What a recording costs by the board's size: every board of
// RECORD_BOARD_SIZES advanced `ms` with --record and without, each once a
// round in random order.
void record_table(const std::string &ledsim, int rounds, long ms)
{
    std::vector<std::string> boards;
    variant_group group{"record", [] {}, {}};
    for (const int leds : RECORD_BOARD_SIZES) {
        boards.push_back(write_board(leds));
        for (const bool recorded : {false, true})
            group.variants.push_back({record_variant(leds, recorded), 1,
                                      [&ledsim, board = boards.back(), leds, ms, recorded](size_t) {
                                          return timed_advance(ledsim, board, leds, ms,
                                                               recorded ? advance_output::recording
                                                                        : advance_output::none);
                                      }});
    }
    const std::vector<sample> samples = run_rounds({group}, {rounds, std::chrono::microseconds(0)});
    for (const std::string &board : boards)
        unlink(board.c_str());
    std::map<int, std::map<std::string, double>> by_round;
    for (const sample &s : samples)
        by_round[s.round][s.variant] = static_cast<double>(s.nanoseconds);
    std::cout << "\n\"ledsim advance " << ms << "\", every LED blinking at " << ADVANCE_DELAY_MS
              << " ms, with --record and without, " << rounds << " rounds:\n\n"
              << "| LEDs | median ms | recorded, median ms | recorded ÷ plain (median) | "
                 "interquartile range | recorded ÷ recorded on "
              << RECORD_BASE_SIZE << " (median) | interquartile range | goal |\n"
              << "|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (const int leds : RECORD_BOARD_SIZES) {
        std::vector<double> plain, recorded, added, growth;
        for (auto &[round, ns] : by_round) {
            plain.push_back(ns[record_variant(leds, false)]);
            recorded.push_back(ns[record_variant(leds, true)]);
            added.push_back(recorded.back() / plain.back());
            growth.push_back(recorded.back() / ns[record_variant(RECORD_BASE_SIZE, true)]);
        }
        std::cout << "| " << leds << " | " << median_ms(plain) << " | " << median_ms(recorded)
                  << " | " << spread_cells(added) << " | "
                  << (leds == RECORD_BASE_SIZE ? "– | –" : spread_cells(growth)) << " | "
                  << (leds == RECORD_GOAL_SIZE ? record_goal_text(growth) : "") << " |\n";
    }
}

// The held-descriptor writes of every board size in one placement: ledsim
// and the minimal file system served on `cpus.second`, written from the
// first CPU or, on one CPU, from the second as well.
void write_table(const std::string &ledsim, const round_settings &settings, const placement &where,
                 std::pair<int, int> cpus)
{
    const std::string self = self_path();
    const int writer_cpu = where.one_cpu ? cpus.second : cpus.first;
    cpu_set_t unpinned;
    if (sched_getaffinity(0, sizeof unpinned, &unpinned) != 0)
        throw std::runtime_error(std::string("cannot read the CPUs allowed: ") + strerror(errno));
    std::vector<sample> samples;
    std::vector<variant_group> groups;
    for (const int leds : WRITE_BOARD_SIZES) {
        const std::string board = write_board(leds);
        const std::string raw = board + ".csv";
        pin_to(cpus.second);
        const int status = run_program(
            {ledsim, "run", "--virtual-clock", board, "--", self,
             "--writes=" + std::to_string(leds), "--writer-cpu=" + std::to_string(writer_cpu),
             "--rounds=" + std::to_string(settings.rounds),
             "--batch-us=" + std::to_string(settings.batch.count()), "--raw=" + raw});
        sched_setaffinity(0, sizeof unpinned, &unpinned);
        if (status != 0)
            throw std::runtime_error("the rounds on " + size_label(leds) + " failed");
        std::ifstream in(raw);
        for (const sample &s : read_samples(in))
            samples.push_back(s);
        for (const variant_group &g : write_groups(leds, -1, -1))
            groups.push_back(g);
        unlink(raw.c_str());
        unlink(board.c_str());
    }
    std::cout << "A write of \"255\\n\" through a held descriptor, " << where.name
              << " (writer on CPU " << writer_cpu << ", servers on CPU " << cpus.second << "), "
              << settings.rounds << " rounds:\n\n";
    print_table(std::cout, groups, {"board", "minimal_fuse", {{"ledsim_write", where.goal}}, true},
                samples);
    std::cout << "\n";
}

// The edges a second a board keeps up with on the machine's clock, a trace
// written, and the time its set-up's writes took meanwhile.
void edges_table(const std::string &ledsim, int seconds)
{
    const std::string self = self_path();
    std::cout << "Edges a second on the machine's clock, a trace written, over " << seconds
              << " s, and the set-up's writes:\n\n"
              << "| LEDs | delay ms | kernel edges/s | traced edges/s | kept | set-up s |\n"
              << "|---|---|---|---|---|---|\n";
    for (const blink_case &c : BLINK_CASES) {
        const std::string board = write_board(c.leds);
        const std::string trace = board + ".trace";
        const int status = run_program({ledsim, "run", "--trace", trace, board, "--", self,
                                        "--blink=" + std::to_string(c.delay_ms),
                                        "--leds=" + std::to_string(c.leds),
                                        "--seconds=" + std::to_string(seconds)});
        if (status != 0)
            throw std::runtime_error("the blinking board of " + size_label(c.leds) + " failed");
        const double wanted = kernel_edges_per_second(c.leds, c.delay_ms);
        const traced_blink traced = traced_blink_of(trace);
        char row[160];
        snprintf(row, sizeof row, "| %d | %lu | %.0f | %.0f | %.0f %% | %.2f |\n", c.leds,
                 c.delay_ms, wanted, traced.edges_per_second,
                 100.0 * traced.edges_per_second / wanted, traced.setup_seconds);
        std::cout << row << std::flush;
        unlink(trace.c_str());
        unlink(board.c_str());
    }
}

struct advance_settings {
    int rounds;        // of the trace's cost
    int record_rounds; // of the recording's
    long record_ms;
};

// The measures named in `measures` ("writes,edges,advance,record").
int outside(const std::string &ledsim, const round_settings &settings, int seconds,
            std::pair<int, int> cpus, const advance_settings &advances, const std::string &measures)
{
    const auto wanted = [&measures](const char *measure) {
        return ("," + measures + ",").find(std::string(",") + measure + ",") != std::string::npos;
    };
    if (wanted("writes")) {
        for (const placement &where : PLACEMENTS) {
            if (where.one_cpu || cpus.first != cpus.second)
                write_table(ledsim, settings, where, cpus);
        }
    }
    if (wanted("edges")) {
        edges_table(ledsim, seconds);
        std::cout << "\n";
    }
    if (wanted("advance"))
        advance_table(ledsim, advances.rounds);
    if (wanted("record"))
        record_table(ledsim, advances.record_rounds, advances.record_ms);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    round_settings settings{100, std::chrono::microseconds(10000)};
    std::string ledsim, raw_path;
    int writes_leds = 0, blink_leds = 0, seconds = 3, writer_cpu = -1;
    std::pair<int, int> cpus = {-1, -1};
    long blink_ms = -1, advance_ms = -1;
    advance_settings advances{20, 21, 20000};
    std::string measures = "writes,edges,advance,record";
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            std::string value;
            if (take_option(argument, "ledsim", value))
                ledsim = value;
            else if (take_option(argument, "rounds", value))
                settings.rounds = std::stoi(value);
            else if (take_option(argument, "batch-us", value))
                settings.batch = std::chrono::microseconds(std::stoll(value));
            else if (take_option(argument, "seconds", value))
                seconds = std::stoi(value);
            else if (take_option(argument, "raw", value))
                raw_path = value;
            else if (take_option(argument, "cpus", value))
                cpus = {std::stoi(value), std::stoi(value.substr(value.find(',') + 1))};
            else if (take_option(argument, "advance", value))
                advance_ms = std::stol(value);
            else if (take_option(argument, "measures", value))
                measures = value;
            else if (take_option(argument, "advance-rounds", value))
                advances.rounds = std::stoi(value);
            else if (take_option(argument, "record-rounds", value))
                advances.record_rounds = std::stoi(value);
            else if (take_option(argument, "record-ms", value))
                advances.record_ms = std::stol(value);
            else if (take_option(argument, "writer-cpu", value))
                writer_cpu = std::stoi(value);
            else if (take_option(argument, "writes", value))
                writes_leds = std::stoi(value);
            else if (take_option(argument, "blink", value))
                blink_ms = std::stol(value);
            else if (take_option(argument, "leds", value))
                blink_leds = std::stoi(value);
            else
                throw std::invalid_argument("unknown argument " + argument);
        }
        if (writes_leds > 0)
            return inside_writes(writes_leds, writer_cpu, settings, raw_path);
        if (advance_ms >= 0)
            return inside_advance(blink_leds, static_cast<unsigned long>(blink_ms), advance_ms,
                                  raw_path);
        if (blink_ms >= 0)
            return inside_blink(blink_leds, static_cast<unsigned long>(blink_ms), seconds);
        if (ledsim.empty())
            throw std::invalid_argument("say where ledsim is: --ledsim=PATH");
        if (cpus.first < 0)
            cpus = default_cpus();
        return outside(ledsim, settings, seconds, cpus, advances, measures);
    } catch (const std::exception &error) {
        std::cerr << "board_bench: " << error.what() << "\n";
        return 1;
    }
}
