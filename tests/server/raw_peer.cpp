#include "raw_peer.h"

#include "platform/net/room_transport.h"
#include "platform/net/wire/sealed_socket.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

namespace rooms::testing {

using Clock = std::chrono::steady_clock;

RawPeer::RawPeer(uint16_t port, uint32_t version, const std::string& bindAddress) {
    enet_initialize();
    ENetAddress local{};
    if (!bindAddress.empty()) enet_address_set_host_ip(&local, bindAddress.c_str());
    host = enet_host_create(bindAddress.empty() ? nullptr : &local, 1, 2, 0, 0);
    if (host) rt::net::wire::SealClientHost(host);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, 2, version);
}

RawPeer::~RawPeer() {
    if (host) rt::net::DestroyHost(host);
}

void RawPeer::Pump(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    ENetEvent event;
    // Runs at least once, even for 0 seconds. The 1 ms wait in enet_host_service keeps the loop
    // from spinning.
    do {
        if (background) background();
        while (enet_host_service(host, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            // Kept as an optional because 0 is a possible reason, as after an ENet timeout.
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnectReason = event.data;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                auto decoded = rt::net::Decode(
                    std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                    rt::net::Direction::ToClient);
                if (decoded.message) received.push_back(std::move(*decoded.message));
                enet_packet_destroy(event.packet);
            }
        }
    } while (Clock::now() < deadline);
}

bool RawPeer::WaitConnected() {
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    // `connected` is never cleared, so this still returns true after a later disconnect.
    while (!connected && !disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return connected;
}

bool RawPeer::Handshake(const std::string& app) {
    if (!WaitConnected()) return false;
    Send(rt::net::MsgType::Hello, {{"app", app}, {"build", "test"}, {"nick", "raw"}});
    return WaitFor(rt::net::MsgType::Welcome).has_value();
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, int channel, uint32_t flags) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes over the packet only when the send succeeds; otherwise it must be freed here.
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host);
}

std::optional<rt::net::Message> TestPeer::WaitForAny(std::initializer_list<rt::net::MsgType> types, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        for (auto it = received.begin(); it != received.end(); ++it) {
            if (std::find(types.begin(), types.end(), it->type) != types.end()) {
                rt::net::Message m = std::move(*it);
                received.erase(it);
                return m;
            }
        }
        if (Clock::now() >= deadline || Disconnected()) return std::nullopt;
        Pump(0.002);
    }
}

bool RawPeer::WaitAcknowledged(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    const auto settled = [&] {
        return enet_list_empty(&peer->outgoingCommands) && enet_list_empty(&peer->sentReliableCommands);
    };
    while (!settled() && !disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return settled();
}

std::optional<uint32_t> RawPeer::WaitDisconnected(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!disconnectReason && Clock::now() < deadline)
        Pump(0.002);
    return disconnectReason;
}

}  // namespace rooms::testing
