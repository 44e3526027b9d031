// Following a Redirect: a server of a fleet answers a room request by naming the server that holds the room (or is to
// make it) and the seat held there for this player. The client opens a second connection to that server while the
// first one keeps its lobby, repeats the request there with the seat, and once the room is joined carries on with
// the new connection alone. Any failure ends the move with a sentence and leaves the first connection as it was.
#include "platform/net/address.h"
#include "platform/net/room_client.h"
#include "platform/net/room_transport.h"

#include <utility>

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;
using Json = nlohmann::json;

namespace {

/// How many room-list messages of the new server are kept until the move succeeds; a full list of every room
/// takes net::kMaxRooms / 40 of them.
constexpr size_t kMaxHeldRoomLists = 64;

std::string DoesNotAnswer(const std::string& address) {
    return "The room's server at " + address + " does not answer";
}

std::string KeyRefusedAt(const std::string& address) {
    return "The room's server at " + address + " did not show the key it must show: it may not be the server " +
           "it claims to be";
}

}  // namespace

void RoomClient::OnRedirect(const Json& body) {
    // Only the answer to the request under way is followed; any other is stale and changes nothing.
    if (state != RoomClientState::JoiningRoom || !roomRequest || move) return;
    net::Message request = *std::exchange(roomRequest, std::nullopt);
    std::string target = body[field::address.key].get<std::string>();
    auto hp = net::ParseHostPort(target);
    // A WebSocket connection moves on over a WebSocket: a bare "host:port" takes this connection's scheme.
    const auto here = net::ParseHostPort(link.address);
    if (hp && hp->scheme == net::AddressScheme::Bare && here && here->scheme != net::AddressScheme::Bare) {
        target = (here->scheme == net::AddressScheme::Wss ? "wss://" : "ws://") + target + "/";
        hp->scheme = here->scheme;
    }
    const bool sameRoom = body[field::room.key].get<std::string>() == request.body[field::room.key].get<std::string>();
    const auto key = body.find(field::key.key);
    if (!hp || !sameRoom || (key != body.end() && !net::IsServerKeyText(key->get_ref<const std::string&>()))) {
        state = RoomClientState::Connected;
        Notify([](RoomListener& l) {
            if (l.joinFailed) l.joinFailed(kBadRedirectText);
        });
        return;
    }
    // The target's key comes from the fleet's signed entry through a server this client already trusts: pinned, an
    // impostor at that address is refused instead of trusted on first use. It is for the sealed ENet path only (a
    // WebSocket target is checked by TLS); a host that cannot be resolved fails the connect below anyway.
    if (key != body.end()) (void)net::PinServerKey(*hp, key->get<std::string>());
    request.body[field::seat.key] = body[field::seat.key].get<std::string>();
    move = std::make_unique<net::RoomMove>();
    move->transport = link.MakeTransport();
    move->address = target;
    move->request = std::move(request);
    move->deadline = LocalSeconds() + options.connectTimeout;
    if (!move->transport->Open(*hp, options.protocolVersion, options.bindAddress))
        move->Fail(DoesNotAnswer(target));  // told by the next service of the move, as any other failure
}

void RoomClient::ServiceMove() {
    if (!move) return;
    net::ClientTransport::Events events;
    events.connected = [this] {
        move->helloSent = LocalSeconds();
        move->transport->Send(MsgType::Hello, {{field::app.key, net::kApplicationName},
                                               {field::build.key, link.appVersion},
                                               {field::nick.key, nickname}});
    };
    events.received = [this](std::string_view bytes) { OnMoveReceived(bytes); };
    events.disconnected = [this](uint32_t reason, bool) {
        move->Fail(reason == 0                        ? DoesNotAnswer(move->address)
                   : reason == net::kServerKeyRefused ? KeyRefusedAt(move->address)
                                                      : ReasonText(reason));
    };
    // The handlers only take note: the move ends (and its transport goes) after the service, never inside it.
    if (move->stage != net::RoomMove::Stage::Failed) move->transport->Service(events);
    if (move->stage == net::RoomMove::Stage::Joined) return FinishMove();
    if (LocalSeconds() > move->deadline) move->Fail(DoesNotAnswer(move->address));
    if (move->stage == net::RoomMove::Stage::Failed) return FailMove(std::move(move->failure));
    move->transport->Flush();
}

void RoomClient::OnMoveReceived(std::string_view bytes) {
    if (move->Ended()) return;
    net::DecodeResult decoded = net::Decode(bytes, net::Direction::ToClient);
    if (!decoded.message) return;  // a newer server's message this client does not know
    net::Message& message = *decoded.message;
    const Json& b = message.body;
    switch (message.type) {
        case MsgType::Welcome: {
            if (move->stage != net::RoomMove::Stage::Connecting) break;
            move->stage = net::RoomMove::Stage::Welcomed;
            const double now = LocalSeconds();
            // The hello and its welcome are a round trip: the first reading of this server's own clock.
            move->clock.AddSample(move->helloSent, now, b[field::time.key].get<double>());
            move->deadline = now + options.connectTimeout;
            // Back in this server's lobby after the room, as the player would have been on the first one.
            if (inLobby) move->transport->Send(MsgType::JoinLobby, Json::object());
            move->transport->Send(move->request.type, move->request.body);
            break;
        }
        case MsgType::RoomList:
            if (move->lobby.size() < kMaxHeldRoomLists) move->lobby.push_back(std::move(message));
            break;
        case MsgType::Joined:
            // From here on this is the client's connection; what follows it is read there, in order.
            move->joined = std::move(message);
            move->stage = net::RoomMove::Stage::Joined;
            link.transport->Replace(*move->transport);
            break;
        case MsgType::JoinFailed:
            move->Fail(b[field::text.key].get<std::string>());
            break;
        case MsgType::Redirect:
            // One hop per request: a fleet that sends the player on again is not followed round in circles.
            move->Fail("The room's server at " + move->address + " sent the request on to another server");
            break;
        default:
            break;  // its lobby's welcome, pongs, errors about nothing this client waits for
    }
}

void RoomClient::FinishMove() {
    const std::unique_ptr<net::RoomMove> done = std::move(move);
    // The transport took the new connection over when Joined arrived, and said goodbye on the old one.
    link.address = done->address;
    link.stage = net::RoomConnection::Stage::Welcomed;
    const double now = LocalSeconds();
    rebuild.watch.Stop();
    rebuild.watch.Start(now);
    // Each server has its own clock: the network clock is the new server's from now on. Its first ping goes before
    // the room's marker, so its answer is in by the time `joinedRoom` is told.
    link.clock = done->clock;
    link.pingsInFlight.clear();
    link.pingsSent = 0;
    link.nextPing = 0.0;
    Ping();
    // A first link that had gone quiet meanwhile is replaced by one that works: what waited for it goes now.
    if (std::exchange(rebuild.announced, false)) {
        Notify([](RoomListener& l) {
            if (l.reconnected) l.reconnected();
        });
    }
    SendHeldOutgoing();
    for (const net::Message& list : done->lobby)
        Dispatch(list);
    // A listener of the lists may have left meanwhile.
    if (state == RoomClientState::JoiningRoom) Dispatch(done->joined);
}

void RoomClient::FailMove(std::string reason) {
    AbandonMove(true);
    if (state == RoomClientState::JoiningRoom) state = RoomClientState::Connected;
    Notify([&](RoomListener& l) {
        if (l.joinFailed) l.joinFailed(reason);
    });
}

void RoomClient::AbandonMove(bool politely) {
    if (!move) return;
    const std::unique_ptr<net::RoomMove> abandoned = std::move(move);
    if (politely && abandoned->transport->Up()) {
        abandoned->transport->Goodbye();
    } else {
        abandoned->transport->Close();
    }
    // The goodbye finishes, and its traffic counts, with the client's own connection.
    link.transport->Absorb(*abandoned->transport);
}

}  // namespace rt
