#include "raw_peer.h"

#include "platform/net/room_transport.h"
#include "platform/net/wire/sealed_socket.h"

#include <enet/enet.h>

namespace rooms::testing {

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

void RawPeer::ServiceOnce() {
    ENetEvent event;
    while (enet_host_service(host, &event, 1) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) Connected();
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) Ended(event.data);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Arrived(std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength));
            enet_packet_destroy(event.packet);
        }
    }
}

void RawPeer::SendEncoded(rt::net::MsgType type, const std::vector<uint8_t>& bytes) {
    const int channel = rt::net::ChannelOf(type);
    SendBytes(bytes, channel, channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, int channel, uint32_t flags) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host);
}

}  // namespace rooms::testing
