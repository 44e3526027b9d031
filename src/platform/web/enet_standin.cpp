/*
 * Answers the ENet calls from memory alone. Connecting adds a peer to the host with its refusal
 * pending, and servicing the host turns pending refusals into disconnect events, one for each
 * call. Disconnecting or resetting a peer before that withdraws its refusal. The host owns its
 * peers, so peer pointers are valid only until the host is destroyed.
 */
#include "platform/net/client_transport.h"

#include <enet/enet.h>

#include <cstring>

int enet_initialize() {
    return 0;
}

ENetHost* enet_host_create(const ENetAddress* address, size_t, size_t, enet_uint32, enet_uint32) {
    if (address) return nullptr;
    return new ENetHost();
}

void enet_host_destroy(ENetHost* host) {
    delete host;
}

ENetPeer* enet_host_connect(ENetHost* host, const ENetAddress* address, size_t, enet_uint32) {
    // Held through unique_ptr so that the returned pointer stays valid when a later connect makes
    // the vector grow.
    auto& peer = host->owned.emplace_back(std::make_unique<ENetPeer>());
    peer->address = *address;
    peer->refusalDue = true;
    return peer.get();
}

int enet_host_service(ENetHost* host, ENetEvent* event, enet_uint32) {
    *event = ENetEvent{};
    for (auto& peer : host->owned) {
        if (!peer->refusalDue) continue;
        // Cleared before returning, so each refusal is reported once: with two peers pending,
        // three calls return 1, 1 and 0.
        peer->refusalDue = false;
        event->type = ENET_EVENT_TYPE_DISCONNECT;
        event->peer = peer.get();
        event->data = rt::net::kNoUdpInBrowser;
        return 1;
    }
    return 0;
}

int enet_host_check_events(ENetHost* host, ENetEvent* event) {
    return enet_host_service(host, event, 0);
}

void enet_host_flush(ENetHost*) {}

// The text is not parsed and the port is left alone; any address succeeds.
int enet_address_set_host_ip(ENetAddress* address, const char*) {
    address->host = ENET_HOST_ANY;
    return 0;
}

int enet_address_set_host(ENetAddress* address, const char*) {
    address->host = ENET_HOST_ANY;
    return 0;
}

ENetPacket* enet_packet_create(const void* data, size_t length, enet_uint32) {
    auto* packet = new ENetPacket();
    packet->bytes.resize(length);
    // With null data the packet keeps `length` zero bytes from the resize.
    if (data && length > 0) std::memcpy(packet->bytes.data(), data, length);
    // Points into `bytes`, so resizing that vector afterwards would leave `data` dangling.
    packet->data = packet->bytes.data();
    packet->dataLength = length;
    return packet;
}

void enet_packet_destroy(ENetPacket* packet) {
    delete packet;
}

// Nothing is ever connected: a packet sent is refused, and the caller destroys it.
int enet_peer_send(ENetPeer*, enet_uint8, ENetPacket*) {
    return -1;
}

// No event follows a disconnect made before the refusal was delivered.
void enet_peer_disconnect(ENetPeer* peer, enet_uint32) {
    peer->refusalDue = false;
}

void enet_peer_disconnect_later(ENetPeer* peer, enet_uint32 data) {
    enet_peer_disconnect(peer, data);
}

void enet_peer_reset(ENetPeer* peer) {
    peer->refusalDue = false;
}

void enet_peer_timeout(ENetPeer*, enet_uint32, enet_uint32, enet_uint32) {}
