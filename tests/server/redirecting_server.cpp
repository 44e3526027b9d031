/*
 * Plays one server of a fleet on the caller's thread: nothing is received or answered until a test
 * calls Poll. Poll drains the waiting ENet events, keeps the two connection counters and hands
 * each message that decodes to Answer, which chooses the reply by message type. The redirect
 * fields are read only while a room request is being answered, so a test can change redirectTo,
 * seat and key between polls and the next request gets the new values.
 */
#include "redirecting_server.h"

#include "platform/net/room_transport.h"
#include "platform/net/wire/sealed_socket.h"
#include "support/launch/launch.h"

#include <enet/enet.h>

#include <stdexcept>

namespace rooms::testing {

using rt::net::MsgType;

RedirectingServer::RedirectingServer() {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = launch::FreeUdpPort();
    host = enet_host_create(&address, 8, 2, 0, 0);
    if (!host) throw std::runtime_error("the redirecting server cannot bind its port");
    port = address.port;
    rt::net::wire::SealServerHost(host, rt::net::wire::ServerKey::Generate());
}

RedirectingServer::~RedirectingServer() {
    rt::net::DestroyHost(host);
}

std::string RedirectingServer::Address() const {
    return launch::LoopbackAddress(port);
}

double RedirectingServer::Now() const {
    return rt::net::LocalSeconds() + kClockLead;
}

void RedirectingServer::Poll() {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // For a connect event, data is the number the client passed when connecting, here
                // its protocol version. The break leaves the switch, so a refused peer never
                // reaches the counter.
                if (event.data != acceptedVersion) {
                    enet_peer_disconnect(event.peer, static_cast<uint32_t>(rt::net::DisconnectReason::VersionMismatch));
                    break;
                }
                ++connections;
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.data == rt::net::kGoodbye) ++goodbyes;
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                             event.packet->dataLength);
                const rt::net::DecodeResult decoded = rt::net::Decode(bytes, rt::net::Direction::ToServer);
                if (decoded.message) Answer(event.peer, *decoded.message);
                // ENet hands a received packet to the receiver, which must destroy it. That waits
                // until the answer is done because bytes only points into the packet.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    enet_host_flush(host);
}

void RedirectingServer::Answer(ENetPeer* peer, const rt::net::Message& message) {
    const auto send = [peer](MsgType type, nlohmann::json body) {
        const std::vector<uint8_t> bytes = rt::net::Encode({type, std::move(body)});
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        // ENet takes over the packet only when the send succeeds; after a failure it still belongs
        // to this code.
        if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    };
    switch (message.type) {
        case MsgType::Hello:
            send(MsgType::Welcome, {{"time", Now()}});
            break;
        case MsgType::Ping:
            send(MsgType::Pong, {{"ct", message.body["ct"]}, {"st", Now()}});
            break;
        case MsgType::JoinLobby:
            send(MsgType::LobbyJoined, nlohmann::json::object());
            send(MsgType::RoomList,
                 {{"full", true},
                  {"rooms", {{{"room", kListedRoom}, {"count", 1}, {"max", 2}, {"open", true}, {"removed", false}}}}});
            break;
        case MsgType::CreateRoom:
        case MsgType::JoinRoom:
            // Recorded before the redirectTo check, so a request that gets no answer can still be
            // inspected by the test.
            requests.push_back(message);
            if (!redirectTo.empty()) {
                nlohmann::json redirect{{"room", message.body["room"]}, {"address", redirectTo}, {"seat", seat}};
                if (!key.empty()) redirect["key"] = key;
                send(MsgType::Redirect, std::move(redirect));
            }
            break;
        default:
            break;
    }
}

}  // namespace rooms::testing
