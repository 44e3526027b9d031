// A peer that speaks the protocol by hand (or not at all), for abuse tests, over either transport: what it received
// and the waits for it. RawPeer drives ENet, WebSocketPeer a WebSocket.
#pragma once

#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rooms::testing {

class ScriptedPeer {
public:
    virtual ~ScriptedPeer() = default;

    /// Waits for the connection; false on timeout.
    bool WaitConnected();
    /// Sends the hello and waits for the welcome.
    bool Handshake(const std::string& app = rt::net::kApplicationName);
    /// Encodes and sends a message as its type travels.
    void Send(rt::net::MsgType type, nlohmann::json body);
    /// Sends encoded bytes (whatever they hold) as `type` travels.
    virtual void SendEncoded(rt::net::MsgType type, const std::vector<uint8_t>& bytes) = 0;
    /// Receives for a while; every decoded message is kept in `received`.
    void Pump(double seconds = 0.05);
    /// Waits for a message of that type (taking it from `received`).
    std::optional<rt::net::Message> WaitFor(rt::net::MsgType type, double seconds = 3.0);
    /// Waits for a message of any of these types (taking the first from `received`).
    std::optional<rt::net::Message> WaitForAny(std::initializer_list<rt::net::MsgType> types, double seconds = 3.0);
    /// Waits for the answer to a room request: Joined, JoinFailed or (in a fleet) Redirect.
    std::optional<rt::net::Message> WaitForRoomAnswer(double seconds = 4.0) {
        return WaitForAny({rt::net::MsgType::Joined, rt::net::MsgType::JoinFailed, rt::net::MsgType::Redirect},
                          seconds);
    }
    /// Waits until the server disconnects this peer; returns the reason, or nothing on timeout.
    std::optional<uint32_t> WaitDisconnected(double seconds = 3.0);
    [[nodiscard]] bool Disconnected() const { return disconnectReason.has_value(); }

    std::vector<rt::net::Message> received;
    /// Runs while this peer waits (keeps the test's other clients polled).
    std::function<void()> background;

protected:
    /// Takes what the transport has (waiting up to about a millisecond) and reports it through the three below.
    virtual void ServiceOnce() = 0;
    void Connected() { connected = true; }
    void Arrived(std::string_view bytes);
    void Ended(uint32_t reason) { disconnectReason = reason; }

private:
    bool connected = false;
    std::optional<uint32_t> disconnectReason;
};

}  // namespace rooms::testing
