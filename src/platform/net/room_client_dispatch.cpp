/*
 * Turns decoded server messages into changes of the client's state and calls to its listeners.
 * Dispatch finds a handler by message type in a table; handlers that both change state and notify
 * make the change first, so a listener that asks the client sees the new state. Joining spans
 * several messages: OnJoined fills the room and sends a marker ping, members arriving meanwhile
 * are recorded without notice, and the marker's Pong reports `joinedRoom`. A synced scene load
 * sets `waitingForScene`, and SceneSwitched later runs the messages held meanwhile through
 * Dispatch in their order, stopping if one of them starts another load.
 */
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

#include <array>
#include <cmath>
#include <utility>

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;
using Json = nlohmann::json;

namespace {

Vec3 ReadVec3(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Vec2 ReadSteps(const Json& j, int perUnit) {
    return {static_cast<float>(static_cast<double>(j[0].get<int64_t>()) / perUnit),
            static_cast<float>(static_cast<double>(j[1].get<int64_t>()) / perUnit)};
}

// A state's time from its milliseconds modulo the wrap: the value nearest to this member's network clock `now`.
double StateTime(int wrappedMs, double now) {
    // With a wrap of 1000, `now` 12.050 and `wrappedMs` 990: `here` is 12050, its remainder 50,
    // and `ahead` (990 - 50 + 2000) % 1000 = 940. That is past half the wrap, so it becomes -60
    // and the result is 11.990, a state made shortly before `now`.
    const int64_t here = std::llround(now * 1000.0);
    const int64_t wrap = net::kStateTimeWrap;
    // The remainder takes the sign of its left side in C++, so two wraps are added to keep the sum
    // from going negative, even for a negative clock.
    int64_t ahead = (wrappedMs - here % wrap + 2 * wrap) % wrap;
    // A state may be slightly older or newer than the local clock, so the upper half of the range
    // counts as the past. The result is right as long as the true difference is under half a wrap.
    if (ahead >= wrap / 2) ahead -= wrap;
    return static_cast<double>(here + ahead) / 1000.0;
}

}  // namespace

// Every message reaching here passed the decoder's check against the message table, so its fields are read without
// further checks. One handler per server message; the table below maps each type to its handler.
struct RoomClient::Incoming {
    using Handler = void (*)(RoomClient& c, const Json& b);

    // A Welcome during a rebuild goes to OnLinkRebuilt and nothing below runs: the member still
    // has its room, so `state` must not fall back to Connected, nor `connected` be reported again.
    static void Welcome(RoomClient& c, const Json&) {
        c.link.stage = net::RoomConnection::Stage::Welcomed;
        if (c.rebuild.Rebuilding()) return c.OnLinkRebuilt();
        c.rebuild.watch.Start(LocalSeconds());
        c.state = RoomClientState::Connected;
        c.link.RestartClock();
        c.Ping();
        // The exchange empties `pendingRejoin` as it reads it, so one ticket makes one rejoin
        // request and a later Welcome does not repeat it.
        if (const auto rejoin = std::exchange(c.link.pendingRejoin, std::nullopt)) {
            c.Send(MsgType::RejoinRoom, {{field::room.key, rejoin->room},
                                         {field::actor.key, rejoin->actor},
                                         {field::secret.key, rejoin->secret}});
            c.state = RoomClientState::JoiningRoom;
        }
        c.Notify([](RoomListener& l) {
            if (l.connected) l.connected();
        });
    }

    // The Pong returns the client time its ping carried, and that number tells what the ping was
    // for: the member list marker, a clock measurement or the end of a rejoin's replay. Comparing
    // doubles exactly works because the value comes back unchanged.
    static void Pong(RoomClient& c, const Json& b) {
        const double sent = b[field::clientTime.key].get<double>();
        // Returns even when no list is pending, so that -1 is not taken for a send time by the
        // clock below.
        if (sent == kMemberListMarker) {
            if (c.memberListPending) MemberListComplete(c);
            return;
        }
        // Erasing tells whether this ping was still awaited, so a second Pong with the same time
        // adds no second sample.
        if (c.link.pingsInFlight.erase(sent) > 0)
            c.link.clock.AddSample(sent, LocalSeconds(), b[field::serverTime.key].get<double>());
        if (c.replay.IsMarker(sent)) c.SettleRejoin();
    }

    static void Error(RoomClient& c, const Json& b) {
        const int code = b[field::code.key].get<int>();
        const std::string text = b[field::text.key].get<std::string>();
        c.Notify([&](RoomListener& l) {
            if (l.error) l.error(code, text);
        });
    }

    static void LobbyJoined(RoomClient& c, const Json&) {
        c.inLobby = true;
        c.Notify([](RoomListener& l) {
            if (l.lobbyJoined) l.lobbyJoined();
        });
    }

    // Listeners get the entries of this message, those marked removed included, and not the whole
    // list; the mirror has merged them by then.
    static void RoomList(RoomClient& c, const Json& b) {
        std::vector<RoomListing> changed;
        for (const auto& r : b[field::rooms.key])
            changed.push_back({r[field::room.key].get<std::string>(), r[field::count.key].get<int>(),
                               r[field::max.key].get<int>(), r[field::open.key].get<bool>(),
                               r[field::removed.key].get<bool>()});
        c.room.ApplyListings(b[field::full.key].get<bool>(), changed);
        c.Notify([&](RoomListener& l) {
            if (l.roomList) l.roomList(changed);
        });
    }

    // The kept request exists to be repeated after a Redirect; once answered it must go, here and
    // in JoinFailed.
    static void Joined(RoomClient& c, const Json& b) {
        c.roomRequest.reset();
        c.OnJoined(b);
    }

    static void Redirect(RoomClient& c, const Json& b) { c.OnRedirect(b); }

    static void JoinFailed(RoomClient& c, const Json& b) {
        c.roomRequest.reset();
        // A refusal while rebuilding with a ticket means the old place is gone, so it ends the
        // rebuild instead of reaching the game as `joinFailed` for a request it did not make.
        if (c.rebuild.Rebuilding() && c.rebuild.ticket)
            return c.GiveUpRebuild("the server no longer holds this player's place in the room");
        c.state = RoomClientState::Connected;
        const std::string text = b[field::text.key].get<std::string>();
        c.Notify([&](RoomListener& l) {
            if (l.joinFailed) l.joinFailed(text);
        });
    }

    // `leftRoom` comes last, so a listener already finds InRoom() false and InLobby() up to date.
    static void Left(RoomClient& c, const Json&) {
        c.ResetRoom(true);
        c.state = RoomClientState::Connected;
        c.inLobby = c.lobbyBeforeRoom;  // the server puts a member back into the lobby it came from
        c.lobbyBeforeRoom = false;
        c.Notify([](RoomListener& l) {
            if (l.leftRoom) l.leftRoom();
        });
    }

    static void PlayerEntered(RoomClient& c, const Json& b) {
        const int actor = b[field::actor.key].get<int>();
        // Done before the early return below, since a member already known is confirmed by this
        // message too.
        c.replay.unconfirmedMembers.erase(actor);
        // Must be asked before MemberEntry, which gives an entry for an unknown actor as well.
        const bool known = c.Member(actor) != nullptr;
        RoomMember& member = c.room.MemberEntry(actor);
        member.nickname = b[field::nick.key].get<std::string>();
        if (known || c.memberListPending) return;  // a member already there is part of the room `joinedRoom` reports
        // `member` refers into the room's member list, which may change while listeners run, so
        // they get a copy.
        const RoomMember copy = member;
        c.Notify([&](RoomListener& l) {
            if (l.playerEntered) l.playerEntered(copy);
        });
    }

    static void PlayerLeft(RoomClient& c, const Json& b) {
        // `dropped` may be missing from the message, which then counts as an ordinary leave.
        c.OnPlayerLeft(b[field::actor.key].get<int>(), b.value(field::dropped.key, false));
    }

    static void MasterChanged(RoomClient& c, const Json& b) {
        c.room.masterActor = b[field::actor.key].get<int>();
        const int actor = c.room.masterActor;
        c.Notify([&](RoomListener& l) {
            if (l.masterChanged) l.masterChanged(actor);
        });
    }

    static void PlayerProps(RoomClient& c, const Json& b) {
        const int actor = b[field::actor.key].get<int>();
        const net::Properties changed = net::PropertiesFromJson(b[field::props.key]);
        // The notification goes out even when `keys` is empty; the same holds for the room's
        // properties.
        const std::vector<std::string> keys = c.room.ApplyPlayerProperties(actor, changed);
        c.Notify([&](RoomListener& l) {
            if (l.playerPropertiesChanged) l.playerPropertiesChanged(actor, keys);
        });
    }

    static void RoomProps(RoomClient& c, const Json& b) {
        const net::Properties changed = net::PropertiesFromJson(b[field::props.key]);
        const std::vector<std::string> keys = c.room.ApplyRoomProperties(changed);
        c.Notify([&](RoomListener& l) {
            if (l.roomPropertiesChanged) l.roomPropertiesChanged(keys);
        });
    }

    // Changes the mirror without telling listeners, and leaves the member limit from the join as
    // it was.
    static void RoomFlags(RoomClient& c, const Json& b) {
        c.room.options.listed = b[field::listed.key].get<bool>();
        c.room.options.open = b[field::open.key].get<bool>();
    }

    // Renames silently: no listener callback goes with a nickname change.
    static void Nickname(RoomClient& c, const Json& b) {
        c.room.MemberEntry(b[field::actor.key].get<int>()).nickname = b[field::nick.key].get<std::string>();
    }

    static void Instantiated(RoomClient& c, const Json& b) {
        NetObjectInfo info{b[field::view.key].get<int>(),          b[field::owner.key].get<int>(),
                           b[field::path.key].get<std::string>(),  ReadVec3(b[field::pos.key]),
                           b[field::rot.key].get<float>(),         b[field::group.key].get<int>(),
                           net::ValuesFromJson(b[field::data.key])};
        c.OnInstantiated(info);
    }

    static void Destroyed(RoomClient& c, const Json& b) { c.OnDestroyed(b[field::view.key].get<int>()); }

    static void RpcEvent(RoomClient& c, const Json& b) {
        c.DeliverStateCalls(true);  // what the sender carried with its states came before this
        c.OnRpc(RpcCall{b[field::view.key].get<int>(), b[field::name.key].get<std::string>(),
                        net::ValuesFromJson(b[field::args.key]), b[field::sender.key].get<int>()});
    }

    static void SceneLoadEvent(RoomClient& c, const Json& b) { c.OnSceneLoad(b[field::index.key].get<int>()); }

    static void SyncEvent(RoomClient& c, const Json& b) {
        const int id = b[field::view.key].get<int>();
        const int sender = b[field::sender.key].get<int>();
        // The calls it carries first: the shots of a body whose copy is still to come are held for it.
        c.stateCalls.Received(id, sender, b[field::carried.key], net::LocalSeconds());
        c.DeliverStateCalls(false);
        NetworkView* view = c.FindView(id);
        // A state without a view is dropped, while the calls it carried have already been taken
        // over above.
        if (!view) return;
        const SyncState sync{ReadSteps(b[field::statePos.key], net::kPositionSteps),
                             ReadSteps(b[field::stateVel.key], net::kVelocitySteps), b[field::facing.key].get<int>(),
                             StateTime(b[field::stateTime.key].get<int>(), c.Time()), sender};
        if (c.runtime) {
            c.runtime->Guard(*view, "Sync", [&] { view->DeliverSync(sync); });
        } else {
            view->DeliverSync(sync);
        }
    }

    static void FrameCallEvent(RoomClient& c, const Json& b) {
        RpcCall call{b[field::view.key].get<int>(), b[field::name.key].get<std::string>(),
                     net::ValuesFromJson(b[field::args.key]), b[field::sender.key].get<int>()};
        call.everyFrame = true;
        // Splits the sub-view number off the name, so it must come before FindView uses
        // `call.sub`.
        ViewDirectory::SplitSubView(call);
        // Not held for a view still to come: the next one follows within a fraction of a second.
        if (c.FindView(call.view, call.sub)) c.Deliver(call);
        // `rpc` listeners hear the call even when no view was there to take it.
        c.Notify([&](RoomListener& l) {
            if (l.rpc) l.rpc(call);
        });
    }

    static void MemberListComplete(RoomClient& c) {
        // Cleared before notifying: from here on PlayerEntered reports newcomers. With members 1
        // and 2 in the room, their entries arrive silently, the marker's Pong reports
        // `joinedRoom`, and a member 3 entering later gives `playerEntered`.
        c.memberListPending = false;
        c.Notify([](RoomListener& l) {
            if (l.joinedRoom) l.joinedRoom();
        });
    }

    // Server messages are types 64 and up; the table holds a handler for each type a client acts on.
    static constexpr int kFirst = static_cast<int>(MsgType::Welcome);
    // The table spans Welcome to Redirect inclusive, so both must stay the lowest and highest
    // types listed below. An entry outside that range would be written past the array's bounds.
    static constexpr int kCount = static_cast<int>(MsgType::Redirect) - kFirst + 1;

    static const std::array<Handler, kCount>& Table() {
        static const std::array<Handler, kCount> table = [] {
            // Value-initialised, so a type in the range without an entry keeps a null handler,
            // which Dispatch skips.
            std::array<Handler, kCount> t{};
            const std::pair<MsgType, Handler> entries[] = {
                {MsgType::Welcome, Welcome},
                {MsgType::Pong, Pong},
                {MsgType::Error, Error},
                {MsgType::LobbyJoined, LobbyJoined},
                {MsgType::RoomList, RoomList},
                {MsgType::Joined, Joined},
                {MsgType::JoinFailed, JoinFailed},
                {MsgType::Left, Left},
                {MsgType::PlayerEntered, PlayerEntered},
                {MsgType::PlayerLeft, PlayerLeft},
                {MsgType::MasterChanged, MasterChanged},
                {MsgType::PlayerProps, PlayerProps},
                {MsgType::RoomProps, RoomProps},
                {MsgType::RoomFlags, RoomFlags},
                {MsgType::Nickname, Nickname},
                {MsgType::Instantiated, Instantiated},
                {MsgType::Destroyed, Destroyed},
                {MsgType::RpcEvent, RpcEvent},
                {MsgType::SceneLoadEvent, SceneLoadEvent},
                {MsgType::SyncEvent, SyncEvent},
                {MsgType::FrameCallEvent, FrameCallEvent},
                {MsgType::Redirect, Redirect},
            };
            for (const auto& [type, handler] : entries)
                t[static_cast<int>(type) - kFirst] = handler;
            return t;
        }();
        return table;
    }
};

// Types outside the table or without a handler are ignored silently. The slot is the type's
// distance from Welcome: the type two above it uses slot 2.
void RoomClient::Dispatch(const net::Message& message) {
    const int slot = static_cast<int>(message.type) - Incoming::kFirst;
    if (slot < 0 || slot >= Incoming::kCount) return;
    if (const Incoming::Handler handler = Incoming::Table()[static_cast<size_t>(slot)]) handler(*this, message.body);
}

void RoomClient::OnJoined(const Json& b) {
    const bool rejoined = b[field::rejoined.key].get<bool>();
    // A rejoin keeps members, objects and local copies, while a new join starts from an empty
    // room.
    if (!rejoined) ResetRoom(true);
    // Read before the message's master overwrites it; the comparison further down needs the old
    // one.
    const int masterBefore = room.masterActor;
    state = RoomClientState::InRoom;
    lobbyBeforeRoom = inLobby;
    inLobby = false;
    room.name = b[field::room.key].get<std::string>();
    room.localActor = b[field::actor.key].get<int>();
    room.secret = b[field::secret.key].get<std::string>();
    room.masterActor = b[field::master.key].get<int>();
    room.options = {b[field::listed.key].get<bool>(), b[field::open.key].get<bool>(), b[field::max.key].get<int>()};
    room.MemberEntry(room.localActor).nickname = nickname;
    if (!rebuild.Rebuilding()) {
        // The other members follow this message; `joinedRoom` waits for all of them, so the list is whole and in
        // order. Taking the place back after a lost link is no new join: `reconnected` tells it once the room is
        // settled.
        memberListPending = true;
        Send(MsgType::Ping, {{field::clientTime.key, kMemberListMarker}});
    }
    // Zero means no earlier master was known, so there is no change to report. If it was 1 and the
    // message names 2, `masterChanged(2)` follows; if it is still 1, nothing does.
    if (rejoined && masterBefore != 0 && masterBefore != room.masterActor) {
        // The master was handed on while this member was away.
        const int actor = room.masterActor;
        Notify([&](RoomListener& l) {
            if (l.masterChanged) l.masterChanged(actor);
        });
    }
    const int scene = b[field::scene.key].get<int>();
    // A negative index names no scene to follow, and a scene already active is not loaded again,
    // which matters when a rejoin finds the room where it was.
    if (automaticallySyncScene && scene >= 0 && runtime && runtime->Scenes().Active().Index() != scene)
        OnSceneLoad(scene);
}

void RoomClient::OnPlayerLeft(int actor, bool dropped) {
    const RoomMember* known = Member(actor);
    // Copied before RemoveMember, since `known` points into the list. An actor not in the list
    // gets a record with just its number, so both callbacks still run.
    const RoomMember member = known ? *known : RoomMember{actor, {}, {}};
    room.RemoveMember(actor);
    Notify([&](RoomListener& l) {
        if (l.playerLeft) l.playerLeft(actor);
        // The flag is true for a member who left by itself: `dropped` true arrives here as false.
        if (l.memberLeft) l.memberLeft(member, !dropped);
    });
}

// Listeners hear of the request even when this member does not follow scene loads.
void RoomClient::OnSceneLoad(int index) {
    Notify([&](RoomListener& l) {
        if (l.sceneLoadRequested) l.sceneLoadRequested(index);
    });
    // An index without a scene entry must stop here: setting `waitingForScene` without a load
    // would hold the room's messages for a switch that is not coming.
    if (!automaticallySyncScene || !runtime || !runtime->Scenes().Entry(index)) return;
    runtime->Scenes().LoadScene(index);
    waitingForScene = true;
}

void RoomClient::SceneSwitched(Runtime&) {
    // Scene switches that did not come from a synced load release nothing.
    if (!waitingForScene) return;
    waitingForScene = false;
    std::deque<net::Message> pending;
    pending.swap(held);
    // With A, a scene load and B held, A and the load are dispatched, the load sets
    // `waitingForScene` again and the loop ends, so B goes back to `held` until the next switch.
    while (!pending.empty() && !waitingForScene) {
        Dispatch(pending.front());
        pending.pop_front();
    }
    // A second load arrived among them: keep the rest for after it.
    for (auto& m : pending)
        held.push_back(std::move(m));
}

}  // namespace rt
