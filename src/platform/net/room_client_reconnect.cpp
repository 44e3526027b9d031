// The room client's side of a lost link: watching what it hears, building a new connection when the old one is
// gone or given up, taking the member's place back in its room and settling the room's copy afterwards.
#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/room_client.h"

#include <algorithm>
#include <utility>

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;

namespace {

/// How many distinct calls a room remembers for a rejoin's replay; past it, new ones are not remembered.
constexpr size_t kRememberedCalls = 16384;
/// How many reliable messages wait for the link; past it, newer ones go. Well inside the burst the server takes at
/// once, so that sending them all when the link is back is no flood.
constexpr auto kMaxHeldOutgoing = static_cast<size_t>(net::kMessageBurst / 4);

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
    if (!hp || !transport.Open(hp->host, hp->port, options.protocolVersion, options.bindAddress))
        watch.AttemptFailed(now);
}

void RoomClient::OnLinkRebuilt() {
    if (!rebuildTicket) {
        if (rebuildLobby) Send(MsgType::JoinLobby, nlohmann::json::object());
        FinishRebuild();
        return;
    }
    Send(MsgType::RejoinRoom, {{field::room.key, rebuildTicket->room},
                               {field::actor.key, rebuildTicket->actor},
                               {field::secret.key, rebuildTicket->secret}});
    // Only others' objects can have gone meanwhile: a member's own go by its own destroy alone.
    unconfirmedObjects.clear();
    for (const auto& [view, info] : objects) {
        if (info.owner != room.localActor) unconfirmedObjects.insert(view);
    }
    unconfirmedMembers.clear();
    for (const RoomMember& member : room.members) {
        if (member.actor != room.localActor) unconfirmedMembers.insert(member.actor);
    }
    // The server answers this ping after everything it sends a member taking its place back.
    const double sent = LocalSeconds();
    pingsInFlight.insert(sent);
    Send(MsgType::Ping, {{field::clientTime.key, sent}});
    rejoinMarker = sent;
}

void RoomClient::SettleRejoin() {
    rejoinMarker.reset();
    if (!waitingForScene) {
        // What the server did not announce again went while the link was down.
        for (const int view : std::set<int>(unconfirmedObjects)) {
            if (objects.contains(view)) OnDestroyed(view);
        }
        // Whether such a member left on purpose is not known here: it is told as a drop, which announces nothing.
        for (const int actor : std::set<int>(unconfirmedMembers)) {
            if (Member(actor)) OnPlayerLeft(actor, true);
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
    const bool roomRequestHeld = std::any_of(heldOutgoing.begin(), heldOutgoing.end(), [](const auto& m) {
        return m.first == MsgType::CreateRoom || m.first == MsgType::JoinRoom;
    });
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
    AbandonMove(true);
    roomRequest.reset();
    heldOutgoing.clear();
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
    // While the link is quiet or rebuilt only the messages that keep or rebuild it go: the game's wait until the
    // link is back (an abandoned link would lose them).
    return watch.Reconnecting() && type != MsgType::Hello && type != MsgType::RejoinRoom &&
           type != MsgType::JoinLobby && type != MsgType::Ping;
}

void RoomClient::SendHeldOutgoing() {
    destroyedWhileAway.clear();
    std::vector<std::pair<MsgType, std::vector<uint8_t>>> held;
    held.swap(heldOutgoing);
    for (const auto& [type, bytes] : held)
        SendBytes(type, bytes);
    transport.Flush();
}

void RoomClient::HoldOutgoing(MsgType type, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return ReportTooLarge();
    if (net::ChannelOf(type) != 0 || heldOutgoing.size() >= kMaxHeldOutgoing) return;  // states are stale by then
    heldOutgoing.emplace_back(type, std::move(bytes));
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
