// The browser build's stand-in for ENet: the part of its interface the room transport uses, with no network
// behind it (a page cannot send UDP). A connection is refused on the host's first service, with the reason
// kNoUdpInBrowser as its disconnect data, so that the room client can say why online play is not available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using enet_uint8 = uint8_t;
using enet_uint16 = uint16_t;
using enet_uint32 = uint32_t;

inline constexpr enet_uint32 ENET_HOST_ANY = 0;
inline constexpr enet_uint32 ENET_PACKET_FLAG_RELIABLE = 1;

enum ENetEventType {
    ENET_EVENT_TYPE_NONE = 0,
    ENET_EVENT_TYPE_CONNECT = 1,
    ENET_EVENT_TYPE_DISCONNECT = 2,
    ENET_EVENT_TYPE_RECEIVE = 3
};

struct ENetAddress {
    enet_uint32 host = 0;
    enet_uint16 port = 0;
};

struct ENetPacket {
    std::vector<enet_uint8> bytes;
    enet_uint8* data = nullptr;
    size_t dataLength = 0;
};

struct _ENetPeer {
    ENetAddress address;
    void* data = nullptr;
    bool refusalDue = false;  // its connection is refused on the next service
};
using ENetPeer = _ENetPeer;

struct _ENetHost {
    ENetAddress address;
    std::vector<std::unique_ptr<ENetPeer>> owned;
    ENetPeer* peers = nullptr;
    size_t peerCount = 0;
    size_t duplicatePeers = 0;
    size_t maximumPacketSize = 0;
    size_t maximumWaitingData = 0;
    enet_uint32 totalSentData = 0;
    enet_uint32 totalSentPackets = 0;
    enet_uint32 totalReceivedData = 0;
    enet_uint32 totalReceivedPackets = 0;
};
using ENetHost = _ENetHost;

struct ENetEvent {
    ENetEventType type = ENET_EVENT_TYPE_NONE;
    ENetPeer* peer = nullptr;
    enet_uint8 channelID = 0;
    enet_uint32 data = 0;
    ENetPacket* packet = nullptr;
};

int enet_initialize();
/// A client host (no address); nullptr for a server's (one with an address to bind): a page cannot listen.
ENetHost* enet_host_create(const ENetAddress* address, size_t peerCount, size_t channelLimit, enet_uint32 in,
                           enet_uint32 out);
void enet_host_destroy(ENetHost* host);
ENetPeer* enet_host_connect(ENetHost* host, const ENetAddress* address, size_t channelCount, enet_uint32 data);
int enet_host_service(ENetHost* host, ENetEvent* event, enet_uint32 timeout);
int enet_host_check_events(ENetHost* host, ENetEvent* event);
void enet_host_flush(ENetHost* host);
int enet_address_set_host_ip(ENetAddress* address, const char* text);
int enet_address_set_host(ENetAddress* address, const char* name);
ENetPacket* enet_packet_create(const void* data, size_t length, enet_uint32 flags);
void enet_packet_destroy(ENetPacket* packet);
int enet_peer_send(ENetPeer* peer, enet_uint8 channel, ENetPacket* packet);
void enet_peer_disconnect(ENetPeer* peer, enet_uint32 data);
void enet_peer_disconnect_later(ENetPeer* peer, enet_uint32 data);
void enet_peer_reset(ENetPeer* peer);
void enet_peer_timeout(ENetPeer* peer, enet_uint32 limit, enet_uint32 minimum, enet_uint32 maximum);
