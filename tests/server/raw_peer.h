// A hand-driven ENet peer for tests that speak the protocol wrongly on purpose.
#pragma once

#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rooms::testing {

/// An ENet peer that speaks the protocol by hand (or not at all), for abuse tests.
class RawPeer {
public:
    /// Connects with the given protocol version in the connect data, from `bindAddress` (a loopback address such as
    /// "127.0.0.2"; empty: any).
    explicit RawPeer(uint16_t port, uint32_t version = rt::net::kProtocolVersion, const std::string& bindAddress = {});
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    /// Waits for the ENet connection; false on timeout.
    bool WaitConnected();
    /// Sends the hello and waits for the welcome.
    bool Handshake(const std::string& app = rt::net::kApplicationName);
    void Send(rt::net::MsgType type, nlohmann::json body);
    void SendBytes(const std::vector<uint8_t>& bytes, int channel = 0, uint32_t flags = 1);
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
    /// Waits until the server has acknowledged everything reliable this peer sent; false on timeout.
    bool WaitAcknowledged(double seconds = 2.0);
    /// Waits until the server disconnects this peer; returns the reason, or nothing on timeout.
    std::optional<uint32_t> WaitDisconnected(double seconds = 3.0);
    [[nodiscard]] bool Disconnected() const { return disconnectReason.has_value(); }

    std::vector<rt::net::Message> received;
    /// Runs while this peer waits (keeps the test's other clients polled).
    std::function<void()> background;

private:
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    bool connected = false;
    std::optional<uint32_t> disconnectReason;
};

}  // namespace rooms::testing
