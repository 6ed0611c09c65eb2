// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "device/sample.h"

#include "common/text_escape.h"
#include "device/led_dir.h"
#include "model/board_file.h"
#include "timeline/recording.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// As "ledsim run": the status of a failure of ledsim's own.
constexpr int SETUP_FAILED = 125;
// The status shells give for a command they cannot find.
constexpr int COMMAND_NOT_RUN = 127;

// The signal that asked to stop, 0 for none.
volatile sig_atomic_t stop_requested = 0;

void on_stop_signal(int signal_number)
{
    stop_requested = signal_number;
}

int fail(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return SETUP_FAILED;
}

// One LED of the device, its files held open for the whole run.
struct sampled_led {
    std::string name;
    // 0 until known. A board file fills it in beforehand, and open_led() then holds the device to
    // it.
    unsigned long max_brightness = 0;
    int brightness_fd = -1;
    int trigger_fd = -1;    // -1: the LED has no trigger file
    int hw_changed_fd = -1; // -1: the kernel offers no brightness_hw_changed
    // Brightness and trigger as last recorded; note() compares each new reading with them.
    unsigned long brightness = 0;
    std::string trigger; // empty for none
    // False until the first note(), so that an LED that starts dark and without a trigger is
    // recorded too, although it equals the defaults above.
    bool seen = false;
};

bool open_led(const std::string &dir, sampled_led &led, std::string &problem)
{
    const std::string path = dir + "/" + led.name;
    std::string text, why;
    unsigned long max = 0;
    if (!read_attribute_file(path + "/max_brightness", text, why) ||
        !parse_attribute_number(text, max) || max == 0) {
        problem = escaped(path) + " is no LED with a max_brightness";
        return false;
    }
    if (led.max_brightness && led.max_brightness != max) {
        problem = escaped(path) + " has max_brightness " + std::to_string(max) + ", the board " +
                  std::to_string(led.max_brightness);
        return false;
    }
    led.max_brightness = max;
    led.brightness_fd = open_attribute(path + "/brightness", why);
    if (led.brightness_fd < 0) {
        problem = escaped(path + "/brightness") + " " + why;
        return false;
    }
    // Either may be missing: the LED then has no trigger, or the kernel no
    // report of the hardware's changes.
    led.trigger_fd = open_attribute(path + "/trigger", why);
    led.hw_changed_fd = open_attribute(path + "/brightness_hw_changed", why);
    // A sysfs file wakes a poller only after it has been read once.
    if (led.hw_changed_fd >= 0)
        read_attribute_fd(led.hw_changed_fd, text, why);
    return true;
}

// The device's LEDs: the board's, in its order, or every LED of the
// directory, in the order of their names.
bool find_leds(const sample_options &options, std::vector<sampled_led> &leds, std::string &problem)
{
    if (!options.board_path.empty()) {
        board b;
        if (!load_board(options.board_path.c_str(), b, problem))
            return false;
        for (const sim_led &l : b.leds) {
            leds.emplace_back().name = l.name;
            leds.back().max_brightness = l.max_brightness;
        }
    } else {
        std::vector<std::string> names;
        if (!list_led_dir(options.dir, names, problem))
            return false;
        for (const std::string &name : names) {
            std::string text, why;
            if (read_attribute_file(options.dir + "/" + name + "/max_brightness", text, why))
                leds.emplace_back().name = name;
        }
        if (leds.empty()) {
            problem = escaped(options.dir) + " holds no LED";
            return false;
        }
    }
    for (sampled_led &led : leds) {
        if (!open_led(options.dir, led, problem))
            return false;
    }
    return true;
}

class sampler {
public:
    sampler(std::vector<sampled_led> &leds, recorder &out) : leds_(leds), out_(out) {}
    sampler(const sampler &) = delete;
    sampler &operator=(const sampler &) = delete;

    ~sampler()
    {
        for (sampled_led &led : leds_) {
            for (int fd : {led.brightness_fd, led.trigger_fd, led.hw_changed_fd}) {
                if (fd >= 0)
                    close(fd);
            }
        }
    }

    void sample_all(long long at_us)
    {
        for (size_t i = 0; i < leds_.size(); ++i) {
            std::string text, why;
            unsigned long brightness = 0;
            if (!read_attribute_fd(leds_[i].brightness_fd, text, why) ||
                !parse_attribute_number(text, brightness))
                brightness = 0; // an LED gone from the device shows nothing
            std::string trigger;
            if (leds_[i].trigger_fd >= 0 && read_attribute_fd(leds_[i].trigger_fd, text, why))
                trigger = parse_trigger_list(text).active;
            if (trigger == "none")
                trigger.clear();
            note(at_us, i, brightness, trigger);
        }
    }

    // Waits until `until_us` at most, taking the brightness the hardware
    // reports meanwhile.
    void wait(long long start_us, long long until_us)
    {
        std::vector<pollfd> fds;
        std::vector<size_t> owners;
        for (size_t i = 0; i < leds_.size(); ++i) {
            if (leds_[i].hw_changed_fd >= 0) {
                fds.push_back({leds_[i].hw_changed_fd, POLLPRI, 0});
                owners.push_back(i);
            }
        }
        const long long left_us = until_us - (g_get_monotonic_time() - start_us);
        if (left_us <= 0)
            return;
        if (poll(fds.data(), fds.size(), static_cast<int>((left_us + 999) / 1000)) <= 0)
            return;
        const long long at_us = g_get_monotonic_time() - start_us;
        for (size_t k = 0; k < fds.size(); ++k) {
            std::string text, why;
            unsigned long brightness = 0;
            sampled_led &led = leds_[owners[k]];
            // Reading it again is also what lets the next change wake us.
            if ((fds[k].revents & (POLLPRI | POLLERR)) &&
                read_attribute_fd(led.hw_changed_fd, text, why) &&
                parse_attribute_number(text, brightness))
                note(at_us, owners[k], brightness, led.trigger);
        }
    }

private:
    void note(long long at_us, size_t i, unsigned long brightness, const std::string &trigger)
    {
        sampled_led &led = leds_[i];
        if (led.seen && led.brightness == brightness && led.trigger == trigger)
            return;
        // Under an unchanged trigger a change is the trigger's own, as the
        // kernel's edges are in a recording made on the board.
        const bool by_kernel = led.seen && !trigger.empty() && trigger == led.trigger;
        // Only now, since the comparisons above need the previous state.
        led.seen = true;
        led.brightness = brightness;
        led.trigger = trigger;
        out_.shows(at_us, i, brightness, trigger, by_kernel);
    }

    std::vector<sampled_led> &leds_;
    recorder &out_;
};

void catch_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_stop_signal; // no SA_RESTART: a wait ends at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int sample_device(const sample_options &options)
{
    std::vector<sampled_led> leds;
    std::string problem;
    if (!find_leds(options, leds, problem))
        return fail(problem);
    std::vector<std::string> names;
    std::vector<unsigned long> maxima;
    for (const sampled_led &led : leds) {
        names.push_back(led.name);
        maxima.push_back(led.max_brightness);
    }
    gchar *board_name = g_path_get_basename(
        (options.board_path.empty() ? options.dir : options.board_path).c_str());
    recorder out(board_name, names, maxima);
    g_free(board_name);
    sampler s(leds, out);
    out.sampled_at(options.rate_hz);
    if (!out.open(options.record_path, problem))
        return fail(problem);
    if (!options.board_path.empty() && out.file().replaces(options.board_path))
        return fail("--record " + options.record_path + " is the board's own description");
    if (!out.publish(problem))
        return fail(problem);
    catch_stop_signals();

    const long long period_us = 1000000 / options.rate_hz;
    const long long for_us =
        options.for_seconds ? static_cast<long long>(*options.for_seconds * 1e6) : -1;
    const long long start_us = g_get_monotonic_time();
    GPid child = 0;
    int status = 0;
    GError *error = nullptr;
    if (options.command &&
        !g_spawn_async(nullptr, options.command, nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_CHILD_INHERITS_STDIN),
                       nullptr, nullptr, &child, &error)) {
        fprintf(stderr, "ledsim: %s\n", error->message);
        g_error_free(error);
        status = COMMAND_NOT_RUN;
    }
    s.sample_all(0);
    for (long long next_us = period_us; child || !options.command;) {
        if (const int signal_number = stop_requested) {
            if (!child)
                break;
            // Passed on as itself, as "ledsim run" does; the command ends
            // the sampling when it has ended.
            kill(child, signal_number);
            stop_requested = 0;
        }
        int wait_status = 0;
        if (child && waitpid(child, &wait_status, WNOHANG) == child) {
            status =
                WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
            break;
        }
        if (for_us >= 0 && g_get_monotonic_time() - start_us >= for_us)
            break;
        s.wait(start_us, for_us >= 0 ? std::min(next_us, for_us) : next_us);
        const long long now_us = g_get_monotonic_time() - start_us;
        if (now_us >= next_us) {
            s.sample_all(now_us);
            // A busy machine skips the samples it missed rather than
            // taking them late all at once.
            next_us += period_us * ((now_us - next_us) / period_us + 1);
        }
    }
    const long long end_us = g_get_monotonic_time() - start_us;
    s.sample_all(end_us);
    if (!out.finish(end_us, problem))
        return fail(problem);
    return status;
}
