// A hand-driven ENet peer for tests that speak the protocol wrongly on purpose.
#pragma once

#include "test_peer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rooms::testing {

/// An ENet peer that speaks the protocol by hand (or not at all), for abuse tests.
class RawPeer : public TestPeer {
public:
    /// Connects with the given protocol version in the connect data, from `bindAddress` (a loopback address such as
    /// "127.0.0.2"; empty: any).
    explicit RawPeer(uint16_t port, uint32_t version = rt::net::kProtocolVersion, const std::string& bindAddress = {});
    ~RawPeer() override;
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    /// Waits for the ENet connection; false on timeout.
    bool WaitConnected() override;
    bool Handshake(const std::string& app = rt::net::kApplicationName) override;
    void SendEncoded(const std::vector<uint8_t>& bytes, int channel) override {
        SendBytes(bytes, channel, channel == 0 ? 1 : 0);
    }
    void SendBytes(const std::vector<uint8_t>& bytes, int channel = 0, uint32_t flags = 1);
    void Pump(double seconds = 0.05) override;
    /// Waits until the server has acknowledged everything reliable this peer sent; false on timeout.
    bool WaitAcknowledged(double seconds = 2.0);
    /// Waits until the server disconnects this peer; returns the reason, or nothing on timeout.
    std::optional<uint32_t> WaitDisconnected(double seconds = 3.0) override;
    [[nodiscard]] bool Disconnected() const override { return disconnectReason.has_value(); }

private:
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    bool connected = false;
    std::optional<uint32_t> disconnectReason;
};

}  // namespace rooms::testing
