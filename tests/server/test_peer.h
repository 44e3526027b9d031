// What the server tests' hand-driven peers share, whatever their transport (ENet's RawPeer, the WebSocket's WsPeer):
// messages sent and waited for by type, so one test can drive either.
#pragma once

#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace rooms::testing {

class TestPeer {
public:
    virtual ~TestPeer() = default;

    /// Waits for the connection (ENet's, or the WebSocket's upgrade); false on timeout.
    virtual bool WaitConnected() = 0;
    /// Sends the hello and waits for the welcome.
    virtual bool Handshake(const std::string& app = rt::net::kApplicationName) = 0;
    /// Sends one encoded message as its type's channel asks.
    virtual void SendEncoded(const std::vector<uint8_t>& bytes, int channel) = 0;
    /// Receives for a while; every decoded message is kept in `received`.
    virtual void Pump(double seconds = 0.05) = 0;
    /// The server ended the connection.
    [[nodiscard]] virtual bool Disconnected() const = 0;
    /// Waits until the server disconnects this peer; the reason (ENet's disconnect data, a close code read as one:
    /// rt::net::DisconnectDataOf), or nothing on timeout.
    virtual std::optional<uint32_t> WaitDisconnected(double seconds = 3.0) = 0;

    void Send(rt::net::MsgType type, nlohmann::json body) {
        SendEncoded(rt::net::Encode({type, std::move(body)}), rt::net::ChannelOf(type));
    }
    /// Waits for a message of that type (taking it from `received`).
    std::optional<rt::net::Message> WaitFor(rt::net::MsgType type, double seconds = 3.0) {
        return WaitForAny({type}, seconds);
    }
    /// Waits for a message of any of these types (taking the first from `received`).
    std::optional<rt::net::Message> WaitForAny(std::initializer_list<rt::net::MsgType> types, double seconds = 3.0);
    /// Waits for the answer to a room request: Joined, JoinFailed or (in a fleet) Redirect.
    std::optional<rt::net::Message> WaitForRoomAnswer(double seconds = 4.0) {
        return WaitForAny({rt::net::MsgType::Joined, rt::net::MsgType::JoinFailed, rt::net::MsgType::Redirect},
                          seconds);
    }

    std::vector<rt::net::Message> received;
    /// Runs while this peer waits (keeps the test's other clients polled).
    std::function<void()> background;
};

}  // namespace rooms::testing
