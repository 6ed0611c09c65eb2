// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/live_view.h"

#include "view/command_screen.h"
#include "view/raw_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib-unix.h>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int TRIGGERS_WIDTH = 16;
constexpr int GAP = 3;
// Rows the command's screen keeps at least, below the board.
constexpr int COMMAND_ROWS = 4;
// The command's output is drawn this soon after it comes, with what it
// writes meanwhile.
constexpr guint COMMAND_FRAME_MS = 10;
constexpr size_t KEYS_CHUNK = 4096;

// A few tens of frames a second at most.
constexpr guint FRAME_MS = 40;

// Changes the view holds at most: past them (a board changing faster than
// anyone could read) the oldest are dropped.
constexpr size_t MOST_PENDING_CHANGES = 1 << 16;

std::string csi(int first, int second, char final_byte)
{
    return "\033[" + std::to_string(first) + ";" + std::to_string(second) + final_byte;
}

std::string move_to(int row, int column)
{
    return csi(row, column, 'H');
}

// Width is counted in bytes, and a cut text ends in an ellipsis that takes one column but three
// bytes. With a width of 5, "timer" stays whole and "heartbeat" becomes "hear…".
std::string padded(std::string text, size_t width)
{
    if (text.size() > width)
        return text.substr(0, width - 1) + "…";
    text.resize(width, ' ');
    return text;
}

std::string right_aligned(const std::string &text, size_t width)
{
    // The test keeps the unsigned subtraction from wrapping: a text wider than the column comes
    // back whole, without blanks.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string trimmed(std::string text)
{
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The digits of a channel's values: as many as its maximum has.
size_t value_width(unsigned long max)
{
    return std::to_string(max).size();
}

} // namespace

live_view::live_view(board &board, std::mutex &lock, const std::string &title)
    : lock_(lock), title_(title)
{
    std::vector<std::string> names;
    for (const sim_led &led : board.leds)
        names.push_back(led.name);
    // The lamps group the LEDs by name. lamp_of_led_ is the way back, from an LED's index to its
    // lamp, and a negative slot is a channel the lamp lacks.
    lamps_ = lamps_of(names);
    lamp_of_led_.resize(names.size());
    for (size_t l = 0; l < lamps_.size(); ++l) {
        for (int led : lamps_[l].led) {
            if (led >= 0)
                lamp_of_led_[static_cast<size_t>(led)] = l;
        }
    }
    for (const sim_led &led : board.leds)
        maxima_.push_back(led.max_brightness);
    shown_.resize(names.size());
    {
        // pending_ is filled by the listener and emptied by take_changes and start, which hold
        // this same mutex. The listener only queues: the drawing is left to refresh.
        const std::lock_guard<std::mutex> guard(lock);
        add_change_listener(board, [this](const led_change &c) {
            if (pending_.size() == MOST_PENDING_CHANGES)
                pending_.pop_front();
            pending_.emplace_back(c.index, c.after);
        });
    }
    for (const lamp &l : lamps_) {
        // A single lamp prints one number, in the first column, so only its first slot may widen a
        // column. The same test in cell() has to agree with this one.
        for (size_t c = 0; c < (l.single ? 1 : CHANNEL_MAX); ++c) {
            if (l.led[c] >= 0)
                channel_width_[c] =
                    std::max(channel_width_[c],
                             value_width(board.leds[static_cast<size_t>(l.led[c])].max_brightness));
        }
        name_width_ = std::max(name_width_, l.name.size());
    }
    for (size_t c = 0; c < CHANNEL_MAX; ++c)
        values_width_ += (c ? 1 : 0) + channel_width_[c];
    // The sum follows the string that cell() builds for the terminal: swatch, name, values and
    // triggers with a space between them. With names of 6 and values of 11 it is 2+1+6+1+11+1+16 =
    // 38. A change to one needs the same change to the other, or the cells no longer line up.
    cell_width_ = static_cast<int>(2 + 1 + name_width_ + 1 + values_width_ + 1 + TRIGGERS_WIDTH);
    const char *term = getenv("TERM");
    terminal_ = isatty(STDOUT_FILENO) && term && strcmp(term, "dumb") != 0;
    depth_ = terminal_colour_depth();
}

live_view::~live_view()
{
    stop();
}

std::string live_view::cell(size_t lamp_index, bool coloured) const
{
    const lamp &l = lamps_[lamp_index];
    // A column for each channel, blank where the lamp has none.
    std::string values;
    bool plugged = false;
    // The lamp's channels alone, so that a cell costs the same on any board.
    lamp channels = l;
    std::vector<level> levels(CHANNEL_MAX);
    std::vector<std::string> triggers(CHANNEL_MAX);
    for (size_t c = 0; c < CHANNEL_MAX; ++c) {
        std::string value;
        if (l.led[c] >= 0) {
            const auto i = static_cast<size_t>(l.led[c]);
            const led_shown &led = shown_[i];
            // The copy's slots are renumbered to index `levels` and `triggers` instead of the
            // whole board: LEDs 7, 8 and 9 become 0, 1 and 2.
            channels.led[c] = static_cast<int>(c);
            // One plugged channel is enough for the lamp to count as plugged; its unplugged
            // channels show "-" and add no light.
            plugged = plugged || led.plugged;
            levels[c] = {led.plugged ? led.brightness : 0, maxima_[i]};
            triggers[c] = led.plugged ? led.trigger : "";
            if (!l.single || c == 0)
                value = led.plugged ? std::to_string(led.brightness) : "-";
        }
        values += (c ? " " : "") + right_aligned(value, channel_width_[c]);
    }
    const rgb colour = lamp_colour(channels, levels);
    std::string lamp_text;
    if (!coloured)
        lamp_text = plugged ? colour_hex(colour_value(colour)) : "-------";
    else if (plugged)
        lamp_text = lamp_swatch(colour, depth_);
    else
        lamp_text = "  ";
    const std::string about = plugged ? lamp_triggers(channels, triggers) : "unplugged";
    // A plain line has the room for every trigger's name; a cell on the
    // terminal its column.
    return lamp_text + " " + padded(l.name, name_width_) + " " + values + " " +
           (coloured ? padded(about, TRIGGERS_WIDTH) : about);
}

std::vector<std::string> live_view::cells(bool coloured) const
{
    std::vector<std::string> text;
    for (size_t i = 0; i < lamps_.size(); ++i)
        text.push_back(cell(i, coloured));
    return text;
}

// Moves queued changes into shown_. On a terminal it returns an empty string, as refresh draws the
// cells itself; otherwise it returns a line for each change that alters its lamp's text.
std::string live_view::take_changes()
{
    std::deque<std::pair<size_t, led_shown>> changes;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // The swap empties the queue in one short step, so the lock is not held while lines are
        // built.
        changes.swap(pending_);
    }
    std::string lines;
    std::vector<bool> taken(shown_.size(), false);
    while (!changes.empty()) {
        // These names refer into the front element, so they are good only until pop_front at the
        // end of the round.
        const auto &[led, shown] = changes.front();
        // A second change of an LED waits for the next frame, unless more
        // wait than a frame could show: then the board changes faster
        // than frames come, and the view keeps up with the latest.
        if (terminal_ && taken[led] && changes.size() <= shown_.size())
            break;
        // On a terminal with two LEDs, the changes 0:10, 1:5, 0:20 stop at the third: LED 0 is
        // taken and one change is left, no more than two. So 10 is drawn in this frame and 20 in
        // the next.
        taken[led] = true;
        shown_[led] = shown;
        if (!terminal_) {
            const size_t l = lamp_of_led_[led];
            std::string now = cell(l, false);
            if (now != drawn_[l])
                lines += trimmed(now) + "\n";
            drawn_[l] = std::move(now);
        }
        changes.pop_front();
    }
    if (!changes.empty()) {
        const std::lock_guard<std::mutex> guard(lock_);
        // What is left goes before the changes queued meanwhile, so that each LED's changes stay
        // in order.
        pending_.insert(pending_.begin(), changes.begin(), changes.end());
    }
    return lines;
}

void live_view::emit(const std::string &bytes) const
{
    // One write a frame, so that the terminal shows no half-drawn frame.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // On a failed write the rest of the frame is dropped; the view goes on.
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void live_view::lay_out()
{
    winsize size = {};
    // When the size cannot be read, the layout keeps the rows and columns it had.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        layout_.rows = size.ws_row;
        layout_.columns = size.ws_col;
    }
    const int lamps = static_cast<int>(lamps_.size());
    // The last cell of a row needs no gap after it, hence the GAP added to the width. With 80
    // columns and cells of 38, 83 / 41 gives 2 cells, which take 79 columns.
    layout_.per_row = std::max(1, (layout_.columns + GAP) / (cell_width_ + GAP));
    const int wanted = (lamps + layout_.per_row - 1) / layout_.per_row;
    // With 24 rows the lamps get 18 at most, after the title, the rule and the command's rows. One
    // row of lamps is kept however small the terminal.
    layout_.lamp_rows = std::max(1, std::min(wanted, layout_.rows - 2 - COMMAND_ROWS));
    layout_.shown = std::min(lamps, layout_.lamp_rows * layout_.per_row);
}

// The command's own colours are its own to give: NO_COLOR, which it sees
// too, takes only the board's.
colour_depth live_view::command_depth() const
{
    return depth_ == colour_depth::none ? colour_depth::palette_256 : depth_;
}

int live_view::board_rows() const
{
    // A title row above the lamps, a rule below.
    return layout_.lamp_rows + 2;
}

int live_view::command_rows() const
{
    return std::max(1, layout_.rows - board_rows());
}

bool live_view::take_terminal()
{
    termios settings;
    if (tcgetattr(STDOUT_FILENO, &settings) != 0)
        return false;
    command_ = std::make_unique<command_screen>();
    std::string problem;
    if (!command_->open(
            command_rows(), layout_.columns, settings, [this] { draw_command_soon(); }, problem)) {
        fprintf(stderr, "ledsim: %s; the view prints lines instead\n", problem.c_str());
        command_.reset();
        return false;
    }
    if (isatty(STDIN_FILENO)) {
        // Made only after the command's screen has opened, so a failure above leaves standard
        // input alone.
        raw_ = std::make_unique<raw_terminal>(STDIN_FILENO);
        keys_watch_ = g_unix_fd_add(STDIN_FILENO, G_IO_IN, on_keys, this);
    }
    return true;
}

gboolean live_view::on_keys(int fd, GIOCondition, gpointer data)
{
    auto &view = *static_cast<live_view *>(data);
    char keys[KEYS_CHUNK];
    const ssize_t n = read(fd, keys, sizeof keys);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return G_SOURCE_CONTINUE;
    if (n <= 0) {
        // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared here and stop() does
        // not remove it a second time.
        view.keys_watch_ = 0;
        return G_SOURCE_REMOVE;
    }
    view.command_->send_keys(keys, static_cast<size_t>(n));
    return G_SOURCE_CONTINUE;
}

void live_view::draw_command_soon()
{
    command_changed_ = true;
    // While a timer is pending, further output only sets the flag, so a burst of writes costs one
    // frame.
    if (!command_frame_)
        command_frame_ = g_timeout_add(COMMAND_FRAME_MS, on_command_frame, this);
}

gboolean live_view::on_command_frame(gpointer data)
{
    auto &view = *static_cast<live_view *>(data);
    // Cleared first, so that output after this frame can start a new timer.
    view.command_frame_ = 0;
    view.refresh();
    return G_SOURCE_REMOVE;
}

std::string live_view::draw_all()
{
    std::string title = title_;
    if (layout_.shown < static_cast<int>(lamps_.size()))
        title += " (" + std::to_string(lamps_.size() - static_cast<size_t>(layout_.shown)) +
                 " lamps not shown: enlarge the terminal)";
    std::string frame = "\033[?25l\033[0m\033[H\033[2J";
    frame +=
        move_to(1, 1) + "\033[1m" + padded(title, static_cast<size_t>(layout_.columns)) + "\033[0m";
    std::string rule;
    for (int i = 0; i < layout_.columns; ++i)
        rule += "─";
    frame += move_to(board_rows(), 1) + rule;
    // The screen has just been cleared: with empty texts here, the next refresh finds every lamp
    // different and draws those that fit.
    drawn_.assign(lamps_.size(), "");
    return frame + command_->draw(board_rows() + 1, command_depth(), true);
}

gboolean live_view::on_frame(gpointer data)
{
    static_cast<live_view *>(data)->refresh();
    return G_SOURCE_CONTINUE;
}

gboolean live_view::on_window_change(gpointer data)
{
    static_cast<live_view *>(data)->resize();
    return G_SOURCE_CONTINUE;
}

void live_view::start()
{
    started_ = true;
    frame_watch_ = g_timeout_add(FRAME_MS, on_frame, this);
    window_watch_ = g_unix_signal_add(SIGWINCH, on_window_change, this);
    if (terminal_) {
        lay_out();
        // When the terminal cannot be taken, the view prints lines from here on. lay_out comes
        // first because the command's screen is opened at the size it works out.
        terminal_ = take_terminal();
    }
    if (!terminal_) {
        {
            // What the board shows at the start, each lamp once.
            const std::lock_guard<std::mutex> guard(lock_);
            // Later entries overwrite earlier ones, so each LED ends at its latest queued state.
            for (const auto &[led, shown] : pending_)
                shown_[led] = shown;
            pending_.clear();
        }
        drawn_ = cells(false);
        for (const std::string &line : drawn_)
            emit(trimmed(line) + "\n");
        return;
    }
    // Scrolls what the terminal showed into its history, out of the way.
    emit(move_to(layout_.rows, 1) + std::string(static_cast<size_t>(layout_.rows), '\n') +
         draw_all());
    refresh();
}

int live_view::command_terminal() const
{
    // -1 before start(), after stop() and when the view prints lines: there is no terminal for the
    // command then.
    return command_ ? command_->terminal() : -1;
}

void live_view::refresh()
{
    if (!started_)
        return;
    if (!terminal_) {
        const std::string lines = take_changes();
        if (!lines.empty())
            emit(lines);
        return;
    }
    take_changes();
    const std::vector<std::string> now = cells(terminal_);
    std::string frame;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == drawn_[i])
            continue;
        if (static_cast<int>(i) < layout_.shown) {
            // Row 1 is the title. With 2 cells of 38 a row, lamp 5 goes to row 2 + 5 / 2 = 4 and
            // column 1 + 1 * 41 = 42.
            const int row = 2 + static_cast<int>(i) / layout_.per_row;
            const int column = 1 + static_cast<int>(i) % layout_.per_row * (cell_width_ + GAP);
            frame += move_to(row, column) + now[i];
        }
        // Recorded even for a lamp that does not fit, so that it is not compared as new in every
        // frame.
        drawn_[i] = now[i];
    }
    if (terminal_ && (!frame.empty() || command_changed_)) {
        // The cursor goes back to where the command has it.
        frame = "\033[?25l" + frame + command_->draw(board_rows() + 1, command_depth(), false);
        command_changed_ = false;
    }
    if (!frame.empty())
        emit(frame);
}

void live_view::resize()
{
    if (!started_ || !terminal_)
        return;
    lay_out();
    // The new layout must be in place before this, as command_rows() is worked out from it.
    command_->resize(command_rows(), layout_.columns);
    emit(draw_all());
    refresh();
}

void live_view::stop()
{
    if (!started_)
        return;
    g_source_remove(frame_watch_);
    g_source_remove(window_watch_);
    if (terminal_) {
        // Before the frame timer is removed, because taking the last output calls
        // draw_command_soon, which may start that timer again.
        command_->take_last_output();
        if (keys_watch_)
            g_source_remove(keys_watch_);
        if (command_frame_)
            g_source_remove(command_frame_);
        keys_watch_ = command_frame_ = 0;
        command_changed_ = true;
    }
    // The last frame has to come before started_ is cleared, since refresh does nothing once it is
    // false.
    refresh();
    started_ = false;
    if (terminal_) {
        emit("\033[0m\033[?25h");
        raw_.reset();
        command_.reset();
    }
}
