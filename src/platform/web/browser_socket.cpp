#include "platform/web/browser_socket.h"

#include "platform/net/stream_framing.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace rt::net {

namespace {

using Socket = BrowserSocket::Socket;

// The client makes all its connections with one factory, so the other side of a hand-over is a BrowserSocket too.
BrowserSocket& SameKind(ClientTransport& other) {
    auto* socket = dynamic_cast<BrowserSocket*>(&other);
    if (!socket) throw std::logic_error("a WebSocket connection can only hand over to another WebSocket connection");
    return *socket;
}

// The bytes of a WebSocket frame's header around a payload of `length`; a client masks what it sends.
uint64_t FrameHeaderBytes(size_t length, bool masked) {
    const uint64_t lengthBytes = length < 126 ? 0 : length < 65536 ? 2 : 8;
    return 2 + lengthBytes + (masked ? 4 : 0);
}

// A host name or IPv4 address: the browser's WebSocket throws on a URL it cannot read.
bool PlainHost(std::string_view host) {
    return !host.empty() && host.size() <= 253 &&
           host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
               std::string_view::npos;
}

bool PageIsSecure() {
    // Script text, not EM_ASM: a formatter would take the script for C++ and split its tokens.
    return emscripten_run_script_int("location.protocol === 'https:' ? 1 : 0") != 0;
}

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    static_cast<Socket*>(user)->reports.push_back({Socket::Kind::Opened, {}, 0});
    return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
    // The protocol sends binary messages only; text is ignored as a message this client does not know would be.
    if (event->isText) return EM_TRUE;
    std::vector<uint8_t> bytes(event->data, event->data + event->numBytes);
    static_cast<Socket*>(user)->reports.push_back({Socket::Kind::Message, std::move(bytes), 0});
    return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* user) {
    static_cast<Socket*>(user)->reports.push_back({Socket::Kind::Closed, {}, event->code});
    return EM_TRUE;
}

}  // namespace

std::unique_ptr<ClientTransport> MakeBuildTransport() {
    return std::make_unique<BrowserSocket>();
}

bool PinServerKey(const HostPort&, const std::string&) {
    return false;
}

BrowserSocket::~BrowserSocket() {
    if (Up()) {
        Goodbye();
    } else {
        Close();
    }
}

bool BrowserSocket::Open(const HostPort& address, uint32_t version, const std::string& bindAddress) {
    Close();
    // A page cannot choose the address its connections come from.
    if (!bindAddress.empty() || !PlainHost(address.host) || !emscripten_websocket_is_supported()) return false;
    const bool secure =
        address.scheme == AddressScheme::Wss || (address.scheme == AddressScheme::Bare && PageIsSecure());
    const std::string url =
        std::string(secure ? "wss://" : "ws://") + address.host + ":" + std::to_string(address.port) + "/";
    const std::string protocol = Subprotocol(version);
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = protocol.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T id = emscripten_websocket_new(&attributes);
    if (id <= 0) return false;
    socket = std::make_unique<Socket>();
    socket->id = id;
    emscripten_websocket_set_onopen_callback(id, socket.get(), OnOpen);
    emscripten_websocket_set_onmessage_callback(id, socket.get(), OnMessage);
    emscripten_websocket_set_onclose_callback(id, socket.get(), OnClose);
    return true;
}

void BrowserSocket::Shut(uint16_t code) {
    if (!socket) return;
    emscripten_websocket_close(socket->id, code, nullptr);
    // The browser finishes the close by itself; without its handlers nothing more is reported here.
    emscripten_websocket_delete(socket->id);
    socket.reset();
    queue.Clear();
}

void BrowserSocket::Close() {
    // A close without a code is no goodbye: the server takes it as a dropped link.
    Shut(0);
}

void BrowserSocket::Goodbye() {
    if (!Up()) return Close();
    while (!queue.Empty()) {
        std::vector<uint8_t> bytes = queue.Pop();
        emscripten_websocket_send_binary(socket->id, bytes.data(), bytes.size());
        traffic.bytesSent += bytes.size() + FrameHeaderBytes(bytes.size(), true);
        ++traffic.datagramsSent;
    }
    Shut(kCloseGoodbye);
}

void BrowserSocket::Replace(ClientTransport& other) {
    BrowserSocket& next = SameKind(other);
    Goodbye();
    socket = std::move(next.socket);
    queue = std::exchange(next.queue, StreamSendQueue{});
    Absorb(next);
}

void BrowserSocket::Absorb(ClientTransport& other) {
    BrowserSocket& finished = SameKind(other);
    finished.Close();
    traffic += std::exchange(finished.traffic, Traffic{});
}

bool BrowserSocket::Send(MsgType type, nlohmann::json body) {
    if (!Up()) return true;
    return SendBytes(type, Encode(Message{type, std::move(body)}));
}

bool BrowserSocket::SendBytes(MsgType type, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    // As over ENet: nothing is sent before the connection is up.
    if (!Up()) return true;
    queue.Push(type, bytes);
    return true;
}

void BrowserSocket::Flush() {
    if (!Up()) return;
    unsigned long long buffered = 0;
    while (!queue.Empty() &&
           emscripten_websocket_get_buffered_amount(socket->id, &buffered) == EMSCRIPTEN_RESULT_SUCCESS &&
           buffered < kMaxBufferedBytes) {
        std::vector<uint8_t> bytes = queue.Pop();
        if (emscripten_websocket_send_binary(socket->id, bytes.data(), bytes.size()) != EMSCRIPTEN_RESULT_SUCCESS)
            return;
        traffic.bytesSent += bytes.size() + FrameHeaderBytes(bytes.size(), true);
        ++traffic.datagramsSent;
    }
}

void BrowserSocket::Service(const Events& events, int budget) {
    Flush();
    // A handler may close this socket or open another: the loop looks at the current one each time.
    while (socket && !socket->reports.empty() && budget-- > 0) {
        Socket::Report report = std::move(socket->reports.front());
        socket->reports.pop_front();
        switch (report.kind) {
            case Socket::Kind::Opened:
                socket->up = true;
                if (events.connected) events.connected();
                break;
            case Socket::Kind::Message: {
                traffic.bytesReceived += report.bytes.size() + FrameHeaderBytes(report.bytes.size(), false);
                ++traffic.datagramsReceived;
                const std::string_view bytes(reinterpret_cast<const char*>(report.bytes.data()), report.bytes.size());
                if (events.received) events.received(bytes);
                break;
            }
            case Socket::Kind::Closed: {
                const bool wasUp = socket->up;
                // Closed already: only forgotten here.
                emscripten_websocket_delete(socket->id);
                socket.reset();
                queue.Clear();
                if (events.disconnected) events.disconnected(DisconnectDataOf(report.code), wasUp);
                break;
            }
        }
    }
}

}  // namespace rt::net
