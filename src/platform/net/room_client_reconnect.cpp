// The room client's side of a lost link: watching what it hears, building a new connection when the old one is
// gone or given up, taking the member's place back in its room and settling the room's copy afterwards.
#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/room_client.h"

#include <set>
#include <utility>

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;

void RoomClient::WatchLink() {
    const double now = LocalSeconds();
    if (rebuild.Rebuilding() && link.transport->Open() && !link.Welcomed() && now > rebuild.attemptDeadline) {
        link.transport->Close();
        rebuild.watch.AttemptFailed(now);
    }
    // Each action moves the watch on, so a few steps always reach None.
    for (int step = 0; step < 4; ++step) {
        switch (rebuild.watch.Next(now)) {
            case net::LinkWatch::Action::None:
                return;
            case net::LinkWatch::Action::AnnounceQuiet:
                rebuild.announced = true;
                Notify([](RoomListener& l) {
                    if (l.reconnecting) l.reconnecting();
                });
                break;
            case net::LinkWatch::Action::Attempt:
                StartAttempt();
                break;
            case net::LinkWatch::Action::GiveUp:
                GiveUpRebuild("the connection was lost and could not be restored in time");
                return;
        }
    }
}

void RoomClient::StartAttempt() {
    // The old link (or the last attempt) goes without a goodbye: the server keeps the member's place meanwhile.
    link.transport->Close();
    link.stage = net::RoomConnection::Stage::Opening;
    rebuild.ticket = InRoom() ? std::optional<RejoinTicket>(Ticket()) : std::nullopt;
    rebuild.lobby = inLobby;
    const double now = LocalSeconds();
    rebuild.attemptDeadline = now + options.reconnectAttemptTimeout;
    const auto hp = net::ParseHostPort(link.address);
    if (!hp || !link.transport->Open(*hp, options.protocolVersion, options.bindAddress))
        rebuild.watch.AttemptFailed(now);
}

void RoomClient::OnLinkRebuilt() {
    if (!rebuild.ticket) {
        if (rebuild.lobby) Send(MsgType::JoinLobby, nlohmann::json::object());
        FinishRebuild();
        return;
    }
    Send(MsgType::RejoinRoom, {{field::room.key, rebuild.ticket->room},
                               {field::actor.key, rebuild.ticket->actor},
                               {field::secret.key, rebuild.ticket->secret}});
    // Only others' objects can have gone meanwhile: a member's own go by its own destroy alone.
    std::set<int> others;
    for (const auto& [view, info] : objects) {
        if (info.owner != room.localActor) others.insert(view);
    }
    std::set<int> members;
    for (const RoomMember& member : room.members) {
        if (member.actor != room.localActor) members.insert(member.actor);
    }
    // The server answers this ping after everything it sends a member taking its place back.
    const double sent = LocalSeconds();
    link.pingsInFlight.insert(sent);
    Send(MsgType::Ping, {{field::clientTime.key, sent}});
    replay.Begin(sent, std::move(others), std::move(members));
}

void RoomClient::SettleRejoin() {
    replay.stage = net::RejoinReplay::Stage::Live;
    if (!waitingForScene) {
        // What the server did not announce again went while the link was down.
        for (const int view : std::set<int>(replay.unconfirmedObjects)) {
            if (objects.contains(view)) OnDestroyed(view);
        }
        // Whether such a member left on purpose is not known here: it is told as a drop, which announces nothing.
        for (const int actor : std::set<int>(replay.unconfirmedMembers)) {
            if (Member(actor)) OnPlayerLeft(actor, true);
        }
    }
    replay.unconfirmedObjects.clear();
    replay.unconfirmedMembers.clear();
    FinishRebuild();
}

void RoomClient::FinishRebuild() {
    rebuild.watch.Rebuilt(LocalSeconds());
    rebuild.announced = false;
    rebuild.ticket.reset();
    const bool roomRequestHeld = rebuild.HoldsRoomRequest();
    SendHeldOutgoing();
    if (state == RoomClientState::JoiningRoom && !roomRequestHeld && !move) {
        // The request went with the old link (a request followed to another server goes on there).
        state = RoomClientState::Connected;
        Notify([](RoomListener& l) {
            if (l.joinFailed) l.joinFailed("the connection dropped while joining");
        });
    }
    Notify([](RoomListener& l) {
        if (l.reconnected) l.reconnected();
    });
}

void RoomClient::GiveUpRebuild(const std::string& reason) {
    if (link.transport->Up()) {
        link.transport->Goodbye();
    } else {
        link.transport->Close();
    }
    rebuild.ticket.reset();
    EndConnection(reason);
}

void RoomClient::EndConnection(const std::string& reason) {
    rebuild.watch.Stop();
    AbandonMove(true);
    roomRequest.reset();
    rebuild.held.clear();
    rebuild.announced = false;
    const bool wasInRoom = InRoom();
    roomLost = wasInRoom ? std::optional<std::string>(reason) : std::nullopt;
    ResetRoom(true);
    inLobby = false;
    state = RoomClientState::Disconnected;
    if (wasInRoom)
        Notify([](RoomListener& l) {
            if (l.leftRoom) l.leftRoom();
        });
    Notify([&](RoomListener& l) {
        if (l.disconnected) l.disconnected(reason);
    });
}

void RoomClient::SendHeldOutgoing() {
    replay.destroyedWhileAway.clear();
    for (const auto& [type, bytes] : rebuild.TakeHeld())
        SendBytes(type, bytes);
    link.transport->Flush();
}

void RoomClient::HoldOutgoing(MsgType type, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return ReportTooLarge();
    rebuild.Hold(type, std::move(bytes));
}

bool RoomClient::ReplayedCall(std::string_view bytes, int sender) {
    return InRoom() && replay.Replayed(bytes, sender, room.localActor);
}

}  // namespace rt
