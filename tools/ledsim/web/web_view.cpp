// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/web_view.h"

#include "common/json_text.h"
#include "common/lamp.h"
#include "timeline/line_buffer.h"
#include "web/live_feed.h"
#include "web/page_assets.h"
#include "web/panel_json.h"
#include "web/web_guard.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <libsoup/soup.h>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace {

// How long the changes of one frame are gathered before they are sent, while
// a page follows the board. Each frame costs a wake-up and a send whatever
// it holds, so they come seldom; the page plays each change at its own time
// a frame behind, so that none is drawn shorter than it lasted.
constexpr guint FRAME_MS = 200;
// On the machine's clock the page keeps the board's time itself, and is
// told it this often while nothing changes.
constexpr usec CLOCK_SYNC_USEC = 1000000;
// Connections open at once, and pages following the board, at most.
constexpr unsigned CONNECTIONS_MAX = 32;
constexpr size_t STREAMS_MAX = 16;
// What the kernel keeps for a page: one that stops reading is found out
// within a few hundred kilobytes, and is then sent nothing until it reads.
constexpr gint SEND_BUFFER_BYTES = 65536;
// The page sends nothing but the protocol's own control messages.
constexpr guint64 INCOMING_MESSAGE_MAX = 1024;
// The longest request target any page of ours asks for.
constexpr size_t TARGET_MAX = 256;
// How long the last frame and "run ended" may take to reach the pages.
constexpr guint FINISH_MS = 1000;
constexpr const char *POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; "
                               "script-src 'unsafe-inline'; connect-src 'self'; "
                               "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
constexpr const char *EVENTS_PATH = "/events";

// A page following the board, over a WebSocket: libsoup writes each message
// at once, as far as the kernel takes it.
struct stream_client {
    SoupWebsocketConnection *connection;
    GPollableOutputStream *output; // the connection's, to see whether it keeps up
    bool behind = false;           // messages were dropped: the latest state is due
};

} // namespace

struct web_server {
    board &model;
    std::mutex &lock;
    std::function<usec()> now;
    bool virtual_clock;
    std::string title, listen;
    std::unique_ptr<live_feed> feed;
    std::unique_ptr<web_guard> guard;
    std::string page;
    SoupServer *soup = nullptr;
    GSocketService *service = nullptr;
    unsigned connections = 0;
    std::vector<std::unique_ptr<stream_client>> clients;
    guint frame_timer = 0; // while a page follows the board
    usec time_sent = -1;
    bool ended = false;

    web_server(board &b, std::mutex &l, std::function<usec()> clock, bool virtual_time,
               std::string name, std::string address)
        : model(b), lock(l), now(std::move(clock)), virtual_clock(virtual_time),
          title(std::move(name)), listen(std::move(address))
    {
    }
    ~web_server();
    web_server(const web_server &) = delete;
    web_server &operator=(const web_server &) = delete;
    bool bind(std::string &problem);
    void send(stream_client &client, std::string_view text);
    std::string snapshot_message();
    void frame();
    void write_changes(usec at);
    // A trigger's text as a JSON string, made once for each text.
    const std::string &quoted(uint32_t trigger);

    // Kept from frame to frame, so that a frame allocates nothing.
    std::vector<lamp_change> changes;
    std::vector<std::string> triggers;        // the feed's texts, by index
    std::vector<std::string> quoted_triggers; // the same as JSON strings
    line_buffer message;
};

namespace {

std::string message_text(JsonBuilder *builder)
{
    json_builder_end_object(builder);
    std::string text = json_text(builder);
    g_object_unref(builder);
    return text;
}

JsonBuilder *begin_message(usec at)
{
    JsonBuilder *builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "t");
    json_builder_add_int_value(builder, at / 1000);
    return builder;
}

void add_state(JsonBuilder *builder, const lamp_state &s, const std::vector<std::string> &triggers)
{
    json_builder_add_string_value(builder, colour_hex(s.colour).c_str());
    json_builder_add_string_value(builder, triggers[s.trigger].c_str());
}

// One change as the page reads it, [lamp,"#rrggbb",trigger,ms]: its numbers
// formatted on the stack, so that the message grows by three appends.
void add_change(line_buffer &out, const lamp_change &c, std::string_view quoted_trigger)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    char text[48];
    char *end = text + sizeof text;
    char *p = text;
    *p++ = '[';
    p = std::to_chars(p, end, c.lamp).ptr;
    memcpy(p, ",\"#", 3);
    p += 3;
    for (unsigned shift = 24; shift > 0; shift -= 4)
        *p++ = DIGITS[(c.state.colour >> (shift - 4)) & 0xfu];
    memcpy(p, "\",", 2);
    p += 2;
    out.add(std::string_view(text, static_cast<size_t>(p - text)));
    out.add(quoted_trigger);
    p = text;
    *p++ = ',';
    p = std::to_chars(p, end, c.at / 1000).ptr;
    *p++ = ']';
    out.add(std::string_view(text, static_cast<size_t>(p - text)));
}

void on_connection_gone(gpointer data, GObject *)
{
    --static_cast<web_server *>(data)->connections;
}

// Connections beyond the bound are closed as they come, before a byte is
// read: a flood of them costs the board nothing.
gboolean on_incoming(GSocketService *, GSocketConnection *connection, GObject *, gpointer data)
{
    auto &s = *static_cast<web_server *>(data);
    if (s.connections >= CONNECTIONS_MAX) {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
    }
    g_socket_set_option(g_socket_connection_get_socket(connection), SOL_SOCKET, SO_SNDBUF,
                        SEND_BUFFER_BYTES, nullptr);
    GSocketAddress *local = g_socket_connection_get_local_address(connection, nullptr);
    GSocketAddress *remote = g_socket_connection_get_remote_address(connection, nullptr);
    if (local && remote &&
        soup_server_accept_iostream(s.soup, G_IO_STREAM(connection), local, remote, nullptr)) {
        ++s.connections;
        g_object_weak_ref(G_OBJECT(connection), on_connection_gone, &s);
    }
    g_clear_object(&local);
    g_clear_object(&remote);
    return TRUE;
}

void refuse(SoupServerMessage *message, guint status)
{
    soup_server_message_set_status(message, status, nullptr);
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection",
                                 "close");
}

// Every request is judged on its headers, before any body is read.
void on_request_headers(SoupServer *, SoupServerMessage *message, const char *path,
                        GHashTable *query, gpointer data)
{
    const auto &s = *static_cast<web_server *>(data);
    SoupMessageHeaders *headers = soup_server_message_get_request_headers(message);
    const char *method = soup_server_message_get_method(message);
    gchar *target = g_uri_to_string(soup_server_message_get_uri(message));
    const size_t target_length = strlen(target);
    g_free(target);
    const bool has_body = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED ||
                          soup_message_headers_get_content_length(headers) > 0;
    if ((strcmp(method, SOUP_METHOD_GET) != 0 && strcmp(method, SOUP_METHOD_HEAD) != 0) ||
        has_body || target_length > TARGET_MAX + s.guard->url().size())
        return refuse(message, SOUP_STATUS_BAD_REQUEST);
    const char *token =
        query ? static_cast<const char *>(g_hash_table_lookup(query, "token")) : nullptr;
    switch (s.guard->check(soup_message_headers_get_one(headers, "Host"),
                           soup_message_headers_get_one(headers, "Origin"), token)) {
    case web_guard::verdict::allowed:
        if (strcmp(path, EVENTS_PATH) == 0 && (s.clients.size() >= STREAMS_MAX || s.ended))
            return refuse(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
        return;
    case web_guard::verdict::bad_request:
        return refuse(message, SOUP_STATUS_BAD_REQUEST);
    case web_guard::verdict::forbidden:
        return refuse(message, SOUP_STATUS_FORBIDDEN);
    }
}

void on_stream_closed(SoupWebsocketConnection *connection, gpointer data)
{
    auto &s = *static_cast<web_server *>(data);
    for (auto i = s.clients.begin(); i != s.clients.end(); ++i) {
        if ((*i)->connection == connection) {
            g_signal_handlers_disconnect_by_data(connection, &s);
            g_object_unref(connection);
            s.clients.erase(i);
            if (s.clients.empty() && s.frame_timer) {
                g_source_remove(s.frame_timer);
                s.frame_timer = 0;
            }
            return;
        }
    }
}

gboolean on_frame(gpointer data)
{
    static_cast<web_server *>(data)->frame();
    return G_SOURCE_CONTINUE;
}

void start_stream(SoupServer *, SoupServerMessage *, const char *,
                  SoupWebsocketConnection *connection, gpointer data)
{
    auto &s = *static_cast<web_server *>(data);
    soup_websocket_connection_set_max_incoming_payload_size(connection, INCOMING_MESSAGE_MAX);
    GOutputStream *output =
        g_io_stream_get_output_stream(soup_websocket_connection_get_io_stream(connection));
    auto client = std::make_unique<stream_client>();
    client->connection = static_cast<SoupWebsocketConnection *>(g_object_ref(connection));
    client->output = G_POLLABLE_OUTPUT_STREAM(output);
    g_signal_connect(connection, "closed", G_CALLBACK(on_stream_closed), &s);
    if (s.clients.empty()) {
        bool overflowed;
        s.feed->take(s.changes, overflowed, s.triggers); // the snapshot holds all of it
        s.frame_timer = g_timeout_add(FRAME_MS, on_frame, &s);
    }
    s.send(*client, s.snapshot_message());
    s.clients.push_back(std::move(client));
}

void on_request(SoupServer *, SoupServerMessage *message, const char *path, GHashTable *,
                gpointer data)
{
    auto &s = *static_cast<web_server *>(data);
    SoupMessageHeaders *headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    if (strcmp(path, "/") != 0)
        return refuse(message, SOUP_STATUS_NOT_FOUND);
    soup_message_headers_replace(headers, "Content-Security-Policy", POLICY);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC,
                                     s.page.data(), s.page.size());
}

} // namespace

web_server::~web_server()
{
    if (frame_timer)
        g_source_remove(frame_timer);
    for (auto &client : clients) {
        g_signal_handlers_disconnect_by_data(client->connection, this);
        g_object_unref(client->connection);
    }
    clients.clear();
    if (service) {
        g_socket_service_stop(service);
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(service);
    }
    if (soup) {
        soup_server_disconnect(soup);
        g_object_unref(soup);
    }
}

// A page whose connection takes no more is sent nothing until it does, and
// then the latest state: what waits for it is what the kernel keeps, and at
// most the message that filled it.
void web_server::send(stream_client &client, std::string_view text)
{
    if (soup_websocket_connection_get_state(client.connection) != SOUP_WEBSOCKET_STATE_OPEN)
        return;
    if (!g_pollable_output_stream_is_writable(client.output)) {
        client.behind = true;
        return;
    }
    GBytes *bytes = g_bytes_new_static(text.data(), text.size());
    soup_websocket_connection_send_message(client.connection, SOUP_WEBSOCKET_DATA_TEXT, bytes);
    g_bytes_unref(bytes);
}

std::string web_server::snapshot_message()
{
    JsonBuilder *builder = begin_message(now());
    json_builder_set_member_name(builder, "full");
    json_builder_add_boolean_value(builder, TRUE);
    json_builder_set_member_name(builder, "s");
    json_builder_begin_array(builder);
    for (const lamp_state &state : feed->latest(triggers)) {
        json_builder_begin_array(builder);
        add_state(builder, state, triggers);
        json_builder_end_array(builder);
    }
    json_builder_end_array(builder);
    return message_text(builder);
}

// Every change since the last frame, each with its time, so that a page
// draws even one shorter than its own frame; with none, the board's time
// alone, on a virtual clock when it was advanced and on the machine's now
// and then. A page that missed messages is sent the whole state instead.
void web_server::frame()
{
    bool overflowed = false;
    feed->take(changes, overflowed, triggers);
    const usec at = now();
    const bool moved =
        !changes.empty() || (virtual_clock ? at != time_sent : at - time_sent >= CLOCK_SYNC_USEC);
    if (moved) {
        time_sent = at;
        if (!overflowed)
            write_changes(at);
    }
    // The whole state goes in place of the changes, never beside them: a
    // page would draw them again after it.
    std::string snapshot;
    for (auto &client : clients) {
        if (overflowed || client->behind) {
            if (snapshot.empty())
                snapshot = snapshot_message();
            client->behind = false;
            send(*client, snapshot);
        } else if (moved) {
            send(*client, message.text());
        }
    }
}

// Written by hand into one buffer: a busy board makes thousands of changes a
// second, and only a trigger's name needs escaping.
void web_server::write_changes(usec at)
{
    message.clear();
    message.add("{\"t\":");
    message.add_number(at / 1000);
    if (!changes.empty()) {
        message.add(",\"c\":[");
        for (const lamp_change &c : changes) {
            if (&c != &changes.front())
                message.add(',');
            add_change(message, c, quoted(c.state.trigger));
        }
        message.add(']');
    }
    message.add('}');
}

const std::string &web_server::quoted(uint32_t trigger)
{
    while (quoted_triggers.size() <= trigger) {
        JsonNode *node =
            json_node_init_string(json_node_alloc(), triggers[quoted_triggers.size()].c_str());
        gchar *json = json_to_string(node, FALSE);
        json_node_unref(node);
        quoted_triggers.emplace_back(json);
        g_free(json);
    }
    return quoted_triggers[trigger];
}

bool web_server::bind(std::string &problem)
{
    std::string address = "127.0.0.1";
    unsigned port = 0;
    if (!listen.empty() && !parse_listen_address(listen, address, port, problem))
        return false;
    GInetAddress *inet = g_inet_address_new_from_string(address.c_str());
    GSocketAddress *wanted = g_inet_socket_address_new(inet, static_cast<guint16>(port));
    g_object_unref(inet);
    service = g_socket_service_new();
    GSocketAddress *bound = nullptr;
    GError *error = nullptr;
    const bool listening =
        g_socket_listener_add_address(G_SOCKET_LISTENER(service), wanted, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
    g_object_unref(wanted);
    if (!listening) {
        problem = "--web cannot listen on " + address + ":" + std::to_string(port) + ": " +
                  error->message;
        g_error_free(error);
        return false;
    }
    const guint16 bound_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    const bool v6 = address.find(':') != std::string::npos;
    guard = std::make_unique<web_guard>((v6 ? "[" + address + "]" : address) + ":" +
                                        std::to_string(bound_port));
    g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(service);
    return true;
}

web_view::web_view(board &b, std::mutex &lock, std::function<usec()> now, bool virtual_clock,
                   std::string title, std::string listen)
    : server_(std::make_unique<web_server>(b, lock, std::move(now), virtual_clock, std::move(title),
                                           std::move(listen)))
{
}

web_view::~web_view() = default;

bool web_view::start(std::string &problem)
{
    web_server &s = *server_;
    s.feed = std::make_unique<live_feed>(s.model);
    JsonBuilder *builder = json_builder_new();
    json_builder_begin_object(builder);
    add_panel(builder, s.title, s.model.panel, s.feed->lamp_names());
    json_builder_set_member_name(builder, "virtualClock");
    json_builder_add_boolean_value(builder, s.virtual_clock);
    json_builder_set_member_name(builder, "frameMs");
    json_builder_add_int_value(builder, FRAME_MS);
    json_builder_end_object(builder);
    const std::string data = json_text(builder);
    g_object_unref(builder);
    if (!make_page(page_kind::live, data, s.page, problem) || !s.bind(problem))
        return false;
    s.soup = soup_server_new("server-header", "ledsim", nullptr);
    soup_server_add_early_handler(s.soup, nullptr, on_request_headers, &s, nullptr);
    // A path has one set of handlers: the stream's is judged as every other.
    soup_server_add_early_handler(s.soup, EVENTS_PATH, on_request_headers, &s, nullptr);
    soup_server_add_websocket_handler(s.soup, EVENTS_PATH, nullptr, nullptr, start_stream, &s,
                                      nullptr);
    soup_server_add_handler(s.soup, nullptr, on_request, &s, nullptr);
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        add_change_listener(s.model, [&s](const led_change &c) { s.feed->on_change(c); });
    }
    fprintf(stderr, "ledsim: the board's panel is at %s\n", s.guard->url().c_str());
    return true;
}

void web_view::finish()
{
    web_server &s = *server_;
    s.frame();
    JsonBuilder *builder = begin_message(s.now());
    json_builder_set_member_name(builder, "end");
    json_builder_add_boolean_value(builder, TRUE);
    const std::string end = message_text(builder);
    s.ended = true;
    for (auto &client : s.clients) {
        // The end is sent whatever was dropped: it is one message.
        soup_websocket_connection_send_text(client->connection, end.c_str());
        soup_websocket_connection_close(client->connection, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
    }
    bool waited = false;
    const guint limit = g_timeout_add(
        FINISH_MS,
        [](gpointer done) {
            *static_cast<bool *>(done) = true;
            return G_SOURCE_REMOVE;
        },
        &waited);
    while (!s.clients.empty() && !waited)
        g_main_context_iteration(nullptr, TRUE);
    if (!waited)
        g_source_remove(limit);
}

bool parse_listen_address(const std::string &text, std::string &address, unsigned &port,
                          std::string &problem)
{
    const size_t colon = text.rfind(':');
    problem =
        "--web wants ADDRESS:PORT, an IP address and a port from 0 to 65535, not \"" + text + "\"";
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return false; // an IPv6 address goes in brackets
    guint64 number = 0;
    GInetAddress *inet = g_inet_address_new_from_string(host.c_str());
    if (!inet ||
        !g_ascii_string_to_unsigned(text.c_str() + colon + 1, 10, 0, 65535, &number, nullptr)) {
        g_clear_object(&inet);
        return false;
    }
    // Every interface at once has no one address for a request's Host to name.
    if (g_inet_address_get_is_any(inet)) {
        problem = "--web wants the address of one interface, not \"" + host +
                  "\": the page's requests must name it";
        g_object_unref(inet);
        return false;
    }
    gchar *canonical = g_inet_address_to_string(inet);
    address = canonical;
    g_free(canonical);
    g_object_unref(inet);
    port = static_cast<unsigned>(number);
    problem.clear();
    return true;
}
