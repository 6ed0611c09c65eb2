// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/command_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

namespace {

// What one read takes from the command at most before the view may draw.
constexpr size_t OUTPUT_CHUNK = 65536;
// Keys kept for a command that reads none, at most.
constexpr size_t WAITING_INPUT_MAX = 1 << 20;
// How long the command's last output may take to arrive once it has ended.
constexpr int LAST_OUTPUT_MS = 1000;

std::string move_to(int row, int column)
{
    return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The SGR parameters of one of the emulator's colours. A palette colour is
// sent as its index, so that the real terminal shows it in its own palette.
std::string colour_of(const VTermColor &c, colour_depth depth, bool background)
{
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c))
        return "";
    const int base = background ? 40 : 30;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        const int index = c.indexed.idx;
        if (index < 8)
            return ";" + std::to_string(base + index);
        if (index < 16)
            return ";" + std::to_string(base + 60 + index - 8);
        return ";" + std::to_string(base + 8) + ";5;" + std::to_string(index);
    }
    rgb colour;
    colour.red = c.rgb.red;
    colour.green = c.rgb.green;
    colour.blue = c.rgb.blue;
    const std::string parameters = colour_parameters(colour, depth, background);
    return parameters.empty() ? "" : ";" + parameters;
}

std::string attributes_of(const VTermScreenCell &cell, colour_depth depth)
{
    std::string sgr = "\033[0";
    if (cell.attrs.bold)
        sgr += ";1";
    if (cell.attrs.italic)
        sgr += ";3";
    if (cell.attrs.underline)
        sgr += ";4";
    if (cell.attrs.blink)
        sgr += ";5";
    if (cell.attrs.reverse)
        sgr += ";7";
    if (cell.attrs.strike)
        sgr += ";9";
    return sgr + colour_of(cell.fg, depth, false) + colour_of(cell.bg, depth, true) + "m";
}

// A cell that ESC [ K leaves as it is.
bool blank(const VTermScreenCell &cell)
{
    return (cell.chars[0] == 0 || cell.chars[0] == ' ') && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
           !cell.attrs.reverse && !cell.attrs.underline && !cell.attrs.strike;
}

// The cursor keys as the real terminal sends them in either of its modes.
struct cursor_key {
    char final_byte;
    VTermKey key;
};
constexpr cursor_key CURSOR_KEYS[] = {
    {'A', VTERM_KEY_UP},   {'B', VTERM_KEY_DOWN}, {'C', VTERM_KEY_RIGHT},
    {'D', VTERM_KEY_LEFT}, {'H', VTERM_KEY_HOME}, {'F', VTERM_KEY_END},
};

} // namespace

struct emulator_events {
    static int damage(VTermRect rect, void *data)
    {
        auto &s = *static_cast<command_screen *>(data);
        for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, s.rows_); ++row)
            s.changed_rows_[static_cast<size_t>(row)] = true;
        return 1;
    }
    static int property(VTermProp property, VTermValue *value, void *data)
    {
        if (property == VTERM_PROP_CURSORVISIBLE)
            static_cast<command_screen *>(data)->cursor_visible_ = value->boolean != 0;
        return 1;
    }
    static int bell(void *data)
    {
        ++static_cast<command_screen *>(data)->bells_;
        return 1;
    }
    // The emulator's answers to the command's questions (where is the
    // cursor, what terminal is this) and the keys it encodes.
    static void answer(const char *bytes, size_t size, void *data)
    {
        static_cast<command_screen *>(data)->send(bytes, size);
    }
    static gboolean room(int, GIOCondition, gpointer data)
    {
        auto &s = *static_cast<command_screen *>(data);
        s.input_watch_ = 0;
        s.send_waiting();
        return G_SOURCE_REMOVE;
    }
    static gboolean output(int, GIOCondition, gpointer data)
    {
        auto &s = *static_cast<command_screen *>(data);
        if (s.take_output())
            return G_SOURCE_CONTINUE;
        s.output_watch_ = 0;
        return G_SOURCE_REMOVE;
    }
};

namespace {

const VTermScreenCallbacks SCREEN_EVENTS = {
    emulator_events::damage,
    nullptr, // a moved rectangle comes as damage
    nullptr, // the cursor is read when drawing
    emulator_events::property,
    emulator_events::bell,
    nullptr,
    nullptr, // rows scrolled off the top are gone, as above a scroll region
    nullptr,
};

} // namespace

command_screen::~command_screen()
{
    if (output_watch_)
        g_source_remove(output_watch_);
    if (input_watch_)
        g_source_remove(input_watch_);
    if (emulator_)
        vterm_free(emulator_);
    if (command_side_ >= 0)
        close(command_side_);
    if (view_side_ >= 0)
        close(view_side_);
}

bool command_screen::open(int rows, int columns, const termios &settings,
                          std::function<void()> changed, std::string &problem)
{
    view_side_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    const char *name = view_side_ >= 0 && grantpt(view_side_) == 0 && unlockpt(view_side_) == 0
                           ? ptsname(view_side_)
                           : nullptr;
    if (name)
        command_side_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (command_side_ < 0) {
        problem = std::string("cannot open a terminal for the command: ") + strerror(errno);
        return false;
    }
    termios command_settings = settings;
    command_settings.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(command_side_, TCSANOW, &command_settings);
    changed_ = std::move(changed);
    emulator_ = vterm_new(rows, columns);
    vterm_set_utf8(emulator_, 1);
    vterm_output_set_callback(emulator_, emulator_events::answer, this);
    screen_ = vterm_obtain_screen(emulator_);
    vterm_screen_set_callbacks(screen_, &SCREEN_EVENTS, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    resize(rows, columns);
    output_watch_ = g_unix_fd_add(view_side_, G_IO_IN, emulator_events::output, this);
    return true;
}

void command_screen::resize(int rows, int columns)
{
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(emulator_, rows, columns);
    changed_rows_.assign(static_cast<size_t>(rows), true);
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(view_side_, TIOCSWINSZ, &size);
}

bool command_screen::take_output()
{
    char bytes[OUTPUT_CHUNK];
    const ssize_t n = read(view_side_, bytes, sizeof bytes);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    vterm_input_write(emulator_, bytes, static_cast<size_t>(n));
    vterm_screen_flush_damage(screen_);
    if (changed_)
        changed_();
    return true;
}

void command_screen::take_last_output()
{
    if (output_watch_) {
        g_source_remove(output_watch_);
        output_watch_ = 0;
    }
    // With ledsim's own copy of the far side closed, the kernel hands over
    // all that is left and then reports the end (EIO).
    if (command_side_ >= 0) {
        close(command_side_);
        command_side_ = -1;
    }
    // Bounded, should something outside the command hold the far side open.
    const gint64 deadline = g_get_monotonic_time() + LAST_OUTPUT_MS * G_TIME_SPAN_MILLISECOND;
    for (gint64 left; (left = deadline - g_get_monotonic_time()) > 0;) {
        pollfd readable = {view_side_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left / G_TIME_SPAN_MILLISECOND) + 1) <= 0 ||
            !take_output())
            return;
    }
}

void command_screen::send(const char *bytes, size_t size)
{
    // Never blocks the board: what the terminal has no room for waits until
    // the command reads, up to a bound beyond which keys are dropped.
    if (waiting_input_.size() + size <= WAITING_INPUT_MAX)
        waiting_input_.append(bytes, size);
    send_waiting();
}

void command_screen::send_waiting()
{
    size_t done = 0;
    while (done < waiting_input_.size()) {
        const ssize_t n =
            write(view_side_, waiting_input_.data() + done, waiting_input_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            // The command's side has gone: nobody will read them.
            waiting_input_.clear();
            return;
        }
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    waiting_input_.erase(0, done);
    if (!waiting_input_.empty() && !input_watch_)
        input_watch_ = g_unix_fd_add(view_side_, G_IO_OUT, emulator_events::room, this);
}

void command_screen::send_keys(const char *bytes, size_t size)
{
    // The real terminal never hears the command ask for application cursor
    // keys (the emulator does), so those keys go as the emulator sends them.
    size_t plain = 0;
    for (size_t i = 0; i + 2 < size; ++i) {
        if (bytes[i] != '\033' || (bytes[i + 1] != '[' && bytes[i + 1] != 'O'))
            continue;
        const auto key =
            std::find_if(std::begin(CURSOR_KEYS), std::end(CURSOR_KEYS),
                         [&](const cursor_key &k) { return k.final_byte == bytes[i + 2]; });
        if (key == std::end(CURSOR_KEYS))
            continue;
        send(bytes + plain, i - plain);
        vterm_keyboard_key(emulator_, key->key, VTERM_MOD_NONE);
        i += 2;
        plain = i + 1;
    }
    send(bytes + plain, size - plain);
}

std::string command_screen::draw_row(int row, colour_depth depth) const
{
    VTermScreenCell cell;
    int end = columns_;
    while (end > 0 && vterm_screen_get_cell(screen_, {row, end - 1}, &cell) && blank(cell))
        --end;
    std::string text, attributes;
    for (int column = 0; column < end;) {
        vterm_screen_get_cell(screen_, {row, column}, &cell);
        const std::string wanted = attributes_of(cell, depth);
        if (wanted != attributes)
            text += attributes = wanted;
        if (cell.chars[0] == 0) {
            text += ' ';
        } else {
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
                char utf8[6];
                text.append(utf8, static_cast<size_t>(g_unichar_to_utf8(cell.chars[i], utf8)));
            }
        }
        column += std::max(1, static_cast<int>(cell.width));
    }
    return text + "\033[0m" + (end < columns_ ? "\033[K" : "");
}

std::string command_screen::draw(int top, colour_depth depth, bool all)
{
    std::string frame;
    for (; bells_ > 0; --bells_)
        frame += '\a';
    for (int row = 0; row < rows_; ++row) {
        if (all || changed_rows_[static_cast<size_t>(row)])
            frame += move_to(top + row, 1) + draw_row(row, depth);
        changed_rows_[static_cast<size_t>(row)] = false;
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator_), &cursor);
    return frame + move_to(top + cursor.row, 1 + std::min(cursor.col, columns_ - 1)) +
           (cursor_visible_ ? "\033[?25h" : "");
}
