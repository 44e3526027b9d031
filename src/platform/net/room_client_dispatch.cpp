#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

namespace rt {
namespace field = net::field;

using net::LocalSeconds;
using net::MsgType;
using Json = nlohmann::json;

namespace {

Vec3 ReadVec3(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Vec2 ReadVec2(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace

// Every message reaching here passed the decoder's schema check, so its fields are read without further checks.

void RoomClient::Dispatch(const net::Message& message) {
    const Json& b = message.body;
    switch (message.type) {
        case MsgType::Welcome:
            welcomed = true;
            if (Rebuilding()) {
                OnLinkRebuilt();
                break;
            }
            watch.Start(LocalSeconds());
            state = RoomClientState::Connected;
            clock.Reset();
            nextPing = 0.0;
            pingsSent = 0;
            Ping();
            if (pendingRejoin) {
                Send(MsgType::RejoinRoom, {{field::room.key, pendingRejoin->room},
                                           {field::actor.key, pendingRejoin->actor},
                                           {field::secret.key, pendingRejoin->secret}});
                state = RoomClientState::JoiningRoom;
                pendingRejoin.reset();
            }
            Notify([](RoomListener& l) {
                if (l.connected) l.connected();
            });
            break;
        case MsgType::Pong: {
            const double sent = b[field::clientTime.key].get<double>();
            if (sent == kMemberListMarker) {
                if (memberListPending) OnMemberListComplete();
                break;
            }
            if (pingsInFlight.erase(sent) > 0)
                clock.AddSample(sent, LocalSeconds(), b[field::serverTime.key].get<double>());
            if (rejoinMarker == sent) SettleRejoin();
            break;
        }
        case MsgType::Error: {
            const int code = b[field::code.key].get<int>();
            const std::string text = b[field::text.key].get<std::string>();
            Notify([&](RoomListener& l) {
                if (l.error) l.error(code, text);
            });
            break;
        }
        case MsgType::LobbyJoined:
            inLobby = true;
            Notify([](RoomListener& l) {
                if (l.lobbyJoined) l.lobbyJoined();
            });
            break;
        case MsgType::RoomList: {
            std::vector<RoomListing> changed;
            for (const auto& r : b[field::rooms.key])
                changed.push_back({r[field::room.key].get<std::string>(), r[field::count.key].get<int>(),
                                   r[field::max.key].get<int>(), r[field::open.key].get<bool>(),
                                   r[field::removed.key].get<bool>()});
            room.ApplyListings(b[field::full.key].get<bool>(), changed);
            Notify([&](RoomListener& l) {
                if (l.roomList) l.roomList(changed);
            });
            break;
        }
        case MsgType::Joined:
            roomRequest.reset();
            OnJoined(b);
            break;
        case MsgType::Redirect:
            OnRedirect(b);
            break;
        case MsgType::JoinFailed: {
            roomRequest.reset();
            if (Rebuilding() && rebuildTicket) {
                GiveUpRebuild("the server no longer holds this player's place in the room");
                break;
            }
            state = RoomClientState::Connected;
            const std::string text = b[field::text.key].get<std::string>();
            Notify([&](RoomListener& l) {
                if (l.joinFailed) l.joinFailed(text);
            });
            break;
        }
        case MsgType::Left:
            ResetRoom(true);
            state = RoomClientState::Connected;
            inLobby = lobbyBeforeRoom;  // the server puts a member back into the lobby it came from
            lobbyBeforeRoom = false;
            Notify([](RoomListener& l) {
                if (l.leftRoom) l.leftRoom();
            });
            break;
        case MsgType::PlayerEntered:
            OnPlayerEntered(b);
            break;
        case MsgType::PlayerLeft:
            OnPlayerLeft(b[field::actor.key].get<int>(), b.value(field::dropped.key, false));
            break;
        case MsgType::MasterChanged: {
            room.masterActor = b[field::actor.key].get<int>();
            const int actor = room.masterActor;
            Notify([&](RoomListener& l) {
                if (l.masterChanged) l.masterChanged(actor);
            });
            break;
        }
        case MsgType::PlayerProps:
            OnProperties(b);
            break;
        case MsgType::RoomProps:
            OnRoomProperties(b);
            break;
        case MsgType::RoomFlags:
            room.options.listed = b[field::listed.key].get<bool>();
            room.options.open = b[field::open.key].get<bool>();
            break;
        case MsgType::Nickname:
            room.MemberEntry(b[field::actor.key].get<int>()).nickname = b[field::nick.key].get<std::string>();
            break;
        case MsgType::Instantiated: {
            NetObjectInfo info{b[field::view.key].get<int>(),          b[field::owner.key].get<int>(),
                               b[field::path.key].get<std::string>(),  ReadVec3(b[field::pos.key]),
                               b[field::rot.key].get<float>(),         b[field::group.key].get<int>(),
                               net::ValuesFromJson(b[field::data.key])};
            OnInstantiated(info);
            break;
        }
        case MsgType::Destroyed:
            OnDestroyed(b[field::view.key].get<int>());
            break;
        case MsgType::RpcEvent:
            OnRpc(RpcCall{b[field::view.key].get<int>(), b[field::name.key].get<std::string>(),
                          net::ValuesFromJson(b[field::args.key]), b[field::sender.key].get<int>()});
            break;
        case MsgType::SceneLoadEvent:
            OnSceneLoad(b[field::index.key].get<int>());
            break;
        case MsgType::SyncEvent:
            OnSync(b);
            break;
        case MsgType::FrameCallEvent:
            OnFrameCallEvent(b);
            break;
        default:
            break;
    }
}

void RoomClient::OnFrameCallEvent(const Json& b) {
    RpcCall call{b[field::view.key].get<int>(), b[field::name.key].get<std::string>(),
                 net::ValuesFromJson(b[field::args.key]), b[field::sender.key].get<int>()};
    call.everyFrame = true;
    ViewDirectory::SplitSubView(call);
    // Not held for a view still to come: the next one follows within a fraction of a second.
    if (FindView(call.view, call.sub)) Deliver(call);
    Notify([&](RoomListener& l) {
        if (l.rpc) l.rpc(call);
    });
}

void RoomClient::OnJoined(const Json& b) {
    const bool rejoined = b[field::rejoined.key].get<bool>();
    if (!rejoined) ResetRoom(true);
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
    if (!Rebuilding()) {
        // The other members follow this message; `joinedRoom` waits for all of them, so the list is whole and in
        // order. Taking the place back after a lost link is no new join: `reconnected` tells it once the room is
        // settled.
        memberListPending = true;
        Send(MsgType::Ping, {{field::clientTime.key, kMemberListMarker}});
    }
    if (rejoined && masterBefore != 0 && masterBefore != room.masterActor) {
        // The master was handed on while this member was away.
        const int actor = room.masterActor;
        Notify([&](RoomListener& l) {
            if (l.masterChanged) l.masterChanged(actor);
        });
    }
    const int scene = b[field::scene.key].get<int>();
    if (automaticallySyncScene && scene >= 0 && runtime && runtime->Scenes().Active().Index() != scene)
        OnSceneLoad(scene);
}

void RoomClient::OnMemberListComplete() {
    memberListPending = false;
    Notify([](RoomListener& l) {
        if (l.joinedRoom) l.joinedRoom();
    });
}

void RoomClient::OnPlayerEntered(const Json& b) {
    const int actor = b[field::actor.key].get<int>();
    unconfirmedMembers.erase(actor);
    const bool known = Member(actor) != nullptr;
    RoomMember& member = room.MemberEntry(actor);
    member.nickname = b[field::nick.key].get<std::string>();
    if (known || memberListPending) return;  // a member already there is part of the room `joinedRoom` reports
    const RoomMember copy = member;
    Notify([&](RoomListener& l) {
        if (l.playerEntered) l.playerEntered(copy);
    });
}

void RoomClient::OnPlayerLeft(int actor, bool dropped) {
    const RoomMember* known = Member(actor);
    const RoomMember member = known ? *known : RoomMember{actor, {}, {}};
    room.RemoveMember(actor);
    Notify([&](RoomListener& l) {
        if (l.playerLeft) l.playerLeft(actor);
        if (l.memberLeft) l.memberLeft(member, !dropped);
    });
}

void RoomClient::OnProperties(const Json& b) {
    const int actor = b[field::actor.key].get<int>();
    const net::Properties changed = net::PropertiesFromJson(b[field::props.key]);
    const std::vector<std::string> keys = room.ApplyPlayerProperties(actor, changed);
    Notify([&](RoomListener& l) {
        if (l.playerPropertiesChanged) l.playerPropertiesChanged(actor, keys);
    });
}

void RoomClient::OnRoomProperties(const Json& b) {
    const net::Properties changed = net::PropertiesFromJson(b[field::props.key]);
    const std::vector<std::string> keys = room.ApplyRoomProperties(changed);
    Notify([&](RoomListener& l) {
        if (l.roomPropertiesChanged) l.roomPropertiesChanged(keys);
    });
}

void RoomClient::OnSync(const Json& b) {
    NetworkView* view = FindView(b[field::view.key].get<int>());
    if (!view) return;
    const SyncState sync{ReadVec2(b[field::statePos.key]), ReadVec2(b[field::stateVel.key]),
                         b[field::facing.key].get<int>(), b[field::time.key].get<double>(),
                         b[field::sender.key].get<int>()};
    if (runtime) {
        runtime->Guard(*view, "Sync", [&] { view->DeliverSync(sync); });
    } else {
        view->DeliverSync(sync);
    }
}

void RoomClient::OnSceneLoad(int index) {
    Notify([&](RoomListener& l) {
        if (l.sceneLoadRequested) l.sceneLoadRequested(index);
    });
    if (!automaticallySyncScene || !runtime || !runtime->Scenes().Entry(index)) return;
    runtime->Scenes().LoadScene(index);
    waitingForScene = true;
}

void RoomClient::SceneSwitched(Runtime&) {
    if (!waitingForScene) return;
    waitingForScene = false;
    std::deque<net::Message> pending;
    pending.swap(held);
    while (!pending.empty() && !waitingForScene) {
        Dispatch(pending.front());
        pending.pop_front();
    }
    // A second load arrived among them: keep the rest for after it.
    for (auto& m : pending)
        held.push_back(std::move(m));
}

}  // namespace rt
