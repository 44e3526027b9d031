#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

namespace rt {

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
                Send(MsgType::RejoinRoom, {{"room", pendingRejoin->room},
                                           {"actor", pendingRejoin->actor},
                                           {"secret", pendingRejoin->secret}});
                state = RoomClientState::JoiningRoom;
                pendingRejoin.reset();
            }
            Notify([](RoomListener& l) {
                if (l.connected) l.connected();
            });
            break;
        case MsgType::Pong: {
            const double sent = b["ct"].get<double>();
            if (sent == kMemberListMarker) {
                if (memberListPending) OnMemberListComplete();
                break;
            }
            if (pingsInFlight.erase(sent) > 0) clock.AddSample(sent, LocalSeconds(), b["st"].get<double>());
            if (rejoinMarker == sent) SettleRejoin();
            break;
        }
        case MsgType::Error: {
            const int code = b["code"].get<int>();
            const std::string text = b["text"].get<std::string>();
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
            for (const auto& r : b["rooms"])
                changed.push_back({r["room"].get<std::string>(), r["count"].get<int>(), r["max"].get<int>(),
                                   r["open"].get<bool>(), r["removed"].get<bool>()});
            room.ApplyListings(b["full"].get<bool>(), changed);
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
            const std::string text = b["text"].get<std::string>();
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
            OnPlayerLeft(b["actor"].get<int>(), b.value("dropped", false));
            break;
        case MsgType::MasterChanged: {
            room.masterActor = b["actor"].get<int>();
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
            room.options.listed = b["listed"].get<bool>();
            room.options.open = b["open"].get<bool>();
            break;
        case MsgType::Nickname:
            room.MemberEntry(b["actor"].get<int>()).nickname = b["nick"].get<std::string>();
            break;
        case MsgType::Instantiated: {
            NetObjectInfo info{
                b["view"].get<int>(),  b["owner"].get<int>(), b["path"].get<std::string>(),  ReadVec3(b["pos"]),
                b["rot"].get<float>(), b["group"].get<int>(), net::ValuesFromJson(b["data"])};
            OnInstantiated(info);
            break;
        }
        case MsgType::Destroyed:
            OnDestroyed(b["view"].get<int>());
            break;
        case MsgType::RpcEvent:
            OnRpc(RpcCall{b["view"].get<int>(), b["name"].get<std::string>(), net::ValuesFromJson(b["args"]),
                          b["sender"].get<int>()});
            break;
        case MsgType::SceneLoadEvent:
            OnSceneLoad(b["index"].get<int>());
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
    RpcCall call{b["view"].get<int>(), b["name"].get<std::string>(), net::ValuesFromJson(b["args"]),
                 b["sender"].get<int>()};
    call.everyFrame = true;
    ViewDirectory::SplitSubView(call);
    // Not held for a view still to come: the next one follows within a fraction of a second.
    if (FindView(call.view, call.sub)) Deliver(call);
    Notify([&](RoomListener& l) {
        if (l.rpc) l.rpc(call);
    });
}

void RoomClient::OnJoined(const Json& b) {
    const bool rejoined = b["rejoined"].get<bool>();
    if (!rejoined) ResetRoom(true);
    const int masterBefore = room.masterActor;
    state = RoomClientState::InRoom;
    lobbyBeforeRoom = inLobby;
    inLobby = false;
    room.name = b["room"].get<std::string>();
    room.localActor = b["actor"].get<int>();
    room.secret = b["secret"].get<std::string>();
    room.masterActor = b["master"].get<int>();
    room.options = {b["listed"].get<bool>(), b["open"].get<bool>(), b["max"].get<int>()};
    room.MemberEntry(room.localActor).nickname = nickname;
    if (!Rebuilding()) {
        // The other members follow this message; `joinedRoom` waits for all of them, so the list is whole and in
        // order. Taking the place back after a lost link is no new join: `reconnected` tells it once the room is
        // settled.
        memberListPending = true;
        Send(MsgType::Ping, {{"ct", kMemberListMarker}});
    }
    if (rejoined && masterBefore != 0 && masterBefore != room.masterActor) {
        // The master was handed on while this member was away.
        const int actor = room.masterActor;
        Notify([&](RoomListener& l) {
            if (l.masterChanged) l.masterChanged(actor);
        });
    }
    const int scene = b["scene"].get<int>();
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
    const int actor = b["actor"].get<int>();
    unconfirmedMembers.erase(actor);
    const bool known = Member(actor) != nullptr;
    RoomMember& member = room.MemberEntry(actor);
    member.nickname = b["nick"].get<std::string>();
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
    const int actor = b["actor"].get<int>();
    const net::Properties changed = net::PropertiesFromJson(b["props"]);
    const std::vector<std::string> keys = room.ApplyPlayerProperties(actor, changed);
    Notify([&](RoomListener& l) {
        if (l.playerPropertiesChanged) l.playerPropertiesChanged(actor, keys);
    });
}

void RoomClient::OnRoomProperties(const Json& b) {
    const net::Properties changed = net::PropertiesFromJson(b["props"]);
    const std::vector<std::string> keys = room.ApplyRoomProperties(changed);
    Notify([&](RoomListener& l) {
        if (l.roomPropertiesChanged) l.roomPropertiesChanged(keys);
    });
}

void RoomClient::OnSync(const Json& b) {
    NetworkView* view = FindView(b["view"].get<int>());
    if (!view) return;
    const SyncState sync{ReadVec2(b["pos"]), ReadVec2(b["vel"]), b["facing"].get<int>(), b["time"].get<double>(),
                         b["sender"].get<int>()};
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
