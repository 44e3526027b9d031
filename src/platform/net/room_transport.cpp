/*
 * Runs one ENet host and peer as the current connection, plus a list of hosts still finishing
 * their goodbyes. Opening only starts the handshake; `up` turns true when Service sees the connect
 * event, and messages sent before that are dropped. Service has to be called regularly, both to
 * deliver events and to bring the goodbyes to an end. A host belongs to one place at a time, so
 * leaving or replacing moves its pointer and clears the old one.
 */
#include "platform/net/room_transport.h"

#include "platform/net/wire/sealed_socket.h"

#include <enet/enet.h>

#include <stdexcept>
#include <utility>

namespace rt::net {

namespace {

void AddTraffic(Traffic& sum, const ENetHost& host) {
    sum.bytesSent += host.totalSentData;
    sum.bytesReceived += host.totalReceivedData;
    // ENet counts UDP datagrams here, and one of them may carry several messages.
    sum.datagramsSent += host.totalSentPackets;
    sum.datagramsReceived += host.totalReceivedPackets;
}

// The client makes all its connections with one factory, so the other side of a hand-over is ENet too.
RoomTransport& SameKind(ClientTransport& other) {
    auto* enet = dynamic_cast<RoomTransport*>(&other);
    if (!enet) throw std::logic_error("an ENet connection can only hand over to another ENet connection");
    return *enet;
}

}  // namespace

std::unique_ptr<ClientTransport> MakeBuildTransport() {
    return std::make_unique<RoomTransport>();
}

void DestroyHost(_ENetHost* doomed) {
    wire::Forget(doomed);
    enet_host_destroy(doomed);
}

bool PinServerKey(const HostPort& address, const std::string& keyText) {
    const auto key = wire::KeyFromText(keyText);
    ENetAddress resolved{};
    enet_initialize();
    if (!key || enet_address_set_host(&resolved, address.host.c_str()) != 0) return false;
    // Pinned under the resolved address, the same form in which Service later asks whether the
    // peer's key was refused.
    wire::PinServerKey(resolved.host, address.port, *key);
    return true;
}

RoomTransport::~RoomTransport() {
    // No Service call will follow, so the disconnect is flushed at once and Close then destroys
    // the host without waiting for an answer.
    if (peer && up) {
        enet_peer_disconnect(peer, kGoodbye);
        enet_host_flush(host);
    }
    Close();
    for (const Farewell& f : farewells) {
        // Out of time: the disconnect command goes now, without waiting for what was still queued.
        for (size_t i = 0; i < f.host->peerCount; ++i)
            enet_peer_disconnect(&f.host->peers[i], kGoodbye);
        enet_host_flush(f.host);
        DestroyHost(f.host);
    }
}

bool RoomTransport::Open(const HostPort& address, uint32_t version, const std::string& bindAddress) {
    Close();
    if (address.scheme != AddressScheme::Bare) return false;
    enet_initialize();
    ENetAddress local{};  // port 0: the system picks one
    if (!bindAddress.empty() && enet_address_set_host_ip(&local, bindAddress.c_str()) != 0) return false;
    host = enet_host_create(bindAddress.empty() ? nullptr : &local, 1, 2, 0, 0);
    if (!host) return false;
    host->maximumPacketSize = kMaxDatagramBytes;
    host->maximumWaitingData = kMaxWaitingDataBytes;
    wire::SealClientHost(host);
    ENetAddress target{};
    if (enet_address_set_host(&target, address.host.c_str()) != 0) {
        Close();
        return false;
    }
    target.port = address.port;
    // The version travels as the connect request's data; a non-null peer means only that the
    // attempt has begun.
    peer = enet_host_connect(host, &target, 2, version);
    if (!peer) {
        Close();
        return false;
    }
    return true;
}

void RoomTransport::Destroy(_ENetHost* doomed) {
    // The counters vanish with the host, so they are banked first.
    AddTraffic(closedHosts, *doomed);
    DestroyHost(doomed);
}

void RoomTransport::Close() {
    if (host) Destroy(host);
    host = nullptr;
    peer = nullptr;
    up = false;
}

void RoomTransport::Goodbye() {
    if (!peer || !up) {
        Close();
        return;
    }
    // ENet sends this disconnect only after the queued packets, which takes further servicing, so
    // the host lives on among the farewells: left at 12.0 s, it is dropped by the first Service
    // after 13.0 s.
    enet_peer_disconnect_later(peer, kGoodbye);
    enet_host_flush(host);
    farewells.push_back({host, LocalSeconds() + kGoodbyeSeconds});
    host = nullptr;
    peer = nullptr;
    up = false;
}

void RoomTransport::Replace(ClientTransport& other) {
    RoomTransport& next = SameKind(other);
    Goodbye();
    // Emptying `next` must come before Absorb, whose Close would otherwise destroy the connection
    // just taken over.
    host = std::exchange(next.host, nullptr);
    peer = std::exchange(next.peer, nullptr);
    up = std::exchange(next.up, false);
    Absorb(next);
}

void RoomTransport::Absorb(ClientTransport& other) {
    RoomTransport& finished = SameKind(other);
    finished.Close();
    farewells.insert(farewells.end(), finished.farewells.begin(), finished.farewells.end());
    finished.farewells.clear();
    closedHosts += finished.closedHosts;
    finished.closedHosts = {};
}

bool RoomTransport::Send(MsgType type, nlohmann::json body) {
    // Without a connection the message is dropped before it is encoded, so even an oversized one
    // gives true here.
    if (!peer || !up) return true;
    return SendBytes(type, Encode(Message{type, std::move(body)}));
}

bool RoomTransport::SendBytes(MsgType type, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    if (!peer || !up) return true;
    const int channel = ChannelOf(type);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet only after a successful send; a refused one has to be freed here.
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
    return true;
}

void RoomTransport::Flush() {
    if (host) enet_host_flush(host);
}

void RoomTransport::Service(const Events& events, int budget) {
    ServiceFarewells();
    ENetEvent event;
    // A handler may close this host or open another: the loop looks at the current one each time.
    while (host && budget-- > 0 && enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                up = true;
                if (events.connected) events.connected();
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                             event.packet->dataLength);
                if (events.received) events.received(bytes);
                // The handler's view points into this packet, so it must copy whatever it keeps.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Read before Close clears it: false tells the handler that the attempt never got
                // through. Closing first leaves the handler free to open a new connection.
                const bool wasUp = up;
                Close();
                if (events.disconnected) events.disconnected(event.data, wasUp);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
#ifndef __EMSCRIPTEN__
    // A server showing another key is never answered: say so now rather than let the connect time out.
    if (host && peer && !up && wire::KeyRefused(host, peer->address.host, peer->address.port)) {
        Close();
        if (events.disconnected) events.disconnected(kServerKeyRefused, false);
    }
#endif
}

void RoomTransport::ServiceFarewells() {
    const double now = LocalSeconds();
    // The predicate also destroys a finished host, just before its entry is erased; messages that
    // still arrive are freed unread.
    std::erase_if(farewells, [&](const Farewell& f) {
        ENetEvent event;
        bool done = now > f.deadline;
        while (!done && enet_host_service(f.host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) done = true;
        }
        if (done) Destroy(f.host);
        return done;
    });
}

Traffic RoomTransport::TrafficSoFar() const {
    // Each host counts once, as Destroy banks its totals when it goes: 300 bytes banked, 200 on
    // the current host and 50 on a farewell give 550.
    Traffic traffic = closedHosts;
    if (host) AddTraffic(traffic, *host);
    for (const Farewell& f : farewells)
        AddTraffic(traffic, *f.host);
    return traffic;
}

}  // namespace rt::net
