// A hand-driven WebSocket peer of runfire-rooms for server tests (over the tests' native WebSocket transport): ws://
// or wss://, with the subprotocol, Origin and path it is given, so tests can speak the framing rightly or wrongly on
// purpose.
#pragma once

#include "test_peer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rooms::testing {

struct WsPeerOptions {
    std::string bindAddress;  ///< local address (a loopback one such as "127.0.0.2"); empty: any
    std::string path = "/";
    std::string subprotocol;  ///< offered; empty: "runfire.N" of this build's protocol; "-": none
    std::string origin;       ///< the Origin header; empty: none
    /// wss://: the certificate file the server's must match (it is the trust anchor); empty: ws://.
    std::string trustedCertificate;
};

class WsPeer : public TestPeer {
public:
    /// Connects to 127.0.0.1:`port` and does the opening handshake (at most 3 s).
    explicit WsPeer(uint16_t port, WsPeerOptions options = {});
    ~WsPeer() override;
    WsPeer(const WsPeer&) = delete;
    WsPeer& operator=(const WsPeer&) = delete;

    /// The upgrade was accepted.
    [[nodiscard]] bool Open() const;
    /// The HTTP status the server answered the upgrade with (101 when it took it; 0: none came).
    [[nodiscard]] int Status() const;
    /// The subprotocol the server selected (empty: none).
    [[nodiscard]] const std::string& Selected() const;

    bool WaitConnected() override { return Open(); }
    bool Handshake(const std::string& app = rt::net::kApplicationName) override;
    void SendEncoded(const std::vector<uint8_t>& bytes, int channel) override;
    /// Sends a text message (which the protocol does not use).
    void SendText(const std::string& text);
    void Pump(double seconds = 0.05) override;
    [[nodiscard]] bool Disconnected() const override;
    /// Waits until the connection ends; the server's close code (0: it ended without one), or nothing on timeout.
    std::optional<uint16_t> WaitClosed(double seconds = 3.0);
    std::optional<uint32_t> WaitDisconnected(double seconds = 3.0) override;
    /// Closes with `code` (1000: leaving on purpose) and waits for the server's answer.
    void Close(uint16_t code = 1000);

private:
    struct Link;
    std::unique_ptr<Link> link;
};

}  // namespace rooms::testing
