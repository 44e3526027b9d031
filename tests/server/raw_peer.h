// A hand-driven ENet peer for tests that speak the protocol wrongly on purpose.
#pragma once

#include "scripted_peer.h"

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rooms::testing {

/// An ENet peer that speaks the protocol by hand (or not at all), for abuse tests.
class RawPeer final : public ScriptedPeer {
public:
    /// Connects with the given protocol version in the connect data, from `bindAddress` (a loopback address such as
    /// "127.0.0.2"; empty: any).
    explicit RawPeer(uint16_t port, uint32_t version = rt::net::kProtocolVersion, const std::string& bindAddress = {});
    ~RawPeer() override;
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    /// Sends on the type's channel, reliable on channel 0.
    void SendEncoded(rt::net::MsgType type, const std::vector<uint8_t>& bytes) override;
    void SendBytes(const std::vector<uint8_t>& bytes, int channel = 0, uint32_t flags = 1);

private:
    void ServiceOnce() override;

    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
};

}  // namespace rooms::testing
