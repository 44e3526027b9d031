// The room client's side of a lost link: watching what it hears, building a new connection when the old one is
// gone or given up, taking the member's place back in its room and settling the room's copy afterwards.
#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/room_client.h"

#include <utility>

namespace rt {

using net::LocalSeconds;
using net::MsgType;

namespace {

/// How many distinct calls a room remembers for a rejoin's replay; past it, new ones are not remembered.
constexpr size_t kRememberedCalls = 16384;

}  // namespace

void RoomClient::WatchLink() {
    const double now = LocalSeconds();
    if (Rebuilding() && transport.Open() && !welcomed && now > attemptDeadline) {
        transport.Close();
        watch.AttemptFailed(now);
    }
    // Each action moves the watch on, so a few steps always reach None.
    for (int step = 0; step < 4; ++step) {
        switch (watch.Next(now)) {
            case net::LinkWatch::Action::None:
                return;
            case net::LinkWatch::Action::AnnounceQuiet:
                reconnecting = true;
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
    transport.Close();
    welcomed = false;
    rebuildTicket = InRoom() ? std::optional<RejoinTicket>(Ticket()) : std::nullopt;
    rebuildLobby = inLobby;
    const double now = LocalSeconds();
    attemptDeadline = now + options.reconnectAttemptTimeout;
    const auto hp = net::ParseHostPort(address);
    if (!hp || !transport.Open(hp->host, hp->port, options.protocolVersion)) watch.AttemptFailed(now);
}

void RoomClient::OnLinkRebuilt() {
    if (!rebuildTicket) {
        if (rebuildLobby) Send(MsgType::JoinLobby, nlohmann::json::object());
        FinishRebuild();
        return;
    }
    Send(MsgType::RejoinRoom,
         {{"room", rebuildTicket->room}, {"actor", rebuildTicket->actor}, {"secret", rebuildTicket->secret}});
    unconfirmedObjects.clear();
    for (const auto& [view, info] : objects)
        unconfirmedObjects.insert(view);
    unconfirmedMembers.clear();
    for (const RoomMember& member : room.members) {
        if (member.actor != room.localActor) unconfirmedMembers.insert(member.actor);
    }
    // The server answers this ping after everything it sends a member taking its place back.
    const double sent = LocalSeconds();
    pingsInFlight.insert(sent);
    Send(MsgType::Ping, {{"ct", sent}});
    rejoinMarker = sent;
}

void RoomClient::SettleRejoin() {
    rejoinMarker.reset();
    if (!waitingForScene) {
        // What the server did not announce again went while the link was down.
        for (const int view : std::set<int>(unconfirmedObjects)) {
            if (objects.contains(view)) OnDestroyed(view);
        }
        for (const int actor : std::set<int>(unconfirmedMembers)) {
            if (Member(actor)) OnPlayerLeft(actor);
        }
    }
    unconfirmedObjects.clear();
    unconfirmedMembers.clear();
    FinishRebuild();
}

void RoomClient::FinishRebuild() {
    watch.Rebuilt(LocalSeconds());
    reconnecting = false;
    rebuildTicket.reset();
    if (state == RoomClientState::JoiningRoom) {
        // The request went with the old link.
        state = RoomClientState::Connected;
        Notify([](RoomListener& l) {
            if (l.joinFailed) l.joinFailed("the connection dropped while joining");
        });
    }
    Notify([](RoomListener& l) {
        if (l.reconnected) l.reconnected();
    });
    if (std::exchange(leaveAfterRebuild, false) && InRoom()) LeaveRoom();
}

void RoomClient::GiveUpRebuild(const std::string& reason) {
    if (transport.Up()) {
        transport.Goodbye();
    } else {
        transport.Close();
    }
    rebuildTicket.reset();
    EndConnection(reason);
}

void RoomClient::EndConnection(const std::string& reason) {
    watch.Stop();
    leaveAfterRebuild = false;
    reconnecting = false;
    const bool wasInRoom = InRoom();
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

bool RoomClient::HeldBack(MsgType type) const {
    // While the link is rebuilt only the messages that rebuild it go; the game's wait until the place is back.
    return Rebuilding() && type != MsgType::Hello && type != MsgType::RejoinRoom && type != MsgType::JoinLobby &&
           type != MsgType::Ping;
}

bool RoomClient::ReplayedCall(std::string_view bytes, int sender) {
    if (!InRoom()) return false;
    const size_t key = std::hash<std::string_view>{}(bytes);
    if (rejoinMarker) {
        // A member taking its place back hears the room's buffered calls again: those it ran before (its own
        // among them, which ran when it made them) do not run twice.
        if (sender == room.localActor) return true;
        if (const auto it = seenCalls.find(key); it != seenCalls.end() && it->second > 0) {
            --it->second;
            return true;
        }
    }
    if (seenCalls.size() < kRememberedCalls || seenCalls.contains(key)) ++seenCalls[key];
    return false;
}

}  // namespace rt
