#include "platform/net/room_client.h"

#include "platform/core/runtime.h"
#include "platform/net/address.h"
#include "platform/net/embedded_server.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc_wire.h"
#include "server/room_server.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

namespace rt {

using net::MsgType;
using Json = nlohmann::json;

namespace {

double LocalSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReasonText(uint32_t reason) {
    switch (static_cast<net::DisconnectReason>(reason)) {
        case net::DisconnectReason::None:
            return "the connection was lost";
        case net::DisconnectReason::VersionMismatch:
            return "the server speaks another protocol version";
        case net::DisconnectReason::BadIdentity:
            return "the server refused this application";
        case net::DisconnectReason::HelloTimeout:
            return "the handshake took too long";
        case net::DisconnectReason::Malformed:
            return "the server refused a malformed message";
        case net::DisconnectReason::Flood:
            return "too many messages";
        case net::DisconnectReason::ServerFull:
            return "the server is full";
        case net::DisconnectReason::ServerShutdown:
            return "the server shut down";
        case net::DisconnectReason::Replaced:
            return "this member connected again elsewhere";
    }
    return "disconnected (reason " + std::to_string(reason) + ")";
}

Vec3 ReadVec3(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Vec2 ReadVec2(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>()};
}

std::vector<std::string> KeysOf(const net::Properties& properties) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : properties)
        keys.push_back(key);
    return keys;
}

}  // namespace

int RoomMember::Score() const {
    const auto it = properties.find("score");
    return it == properties.end() ? 0 : net::AsInt(it->second);
}

RoomClient::RoomClient(Runtime* runtime, RoomClientOptions options) : runtime(runtime), options(options) {}

RoomClient::~RoomClient() {
    if (peer && transportUp) {
        enet_peer_disconnect(peer, rooms::kGoodbye);
        enet_host_flush(host);
    }
    CloseHost();
}

// ---- connection ----

bool RoomClient::ConnectUsingSettings(const std::string& version) {
    return Connect(net::DefaultRoomAddress(), version);
}

bool RoomClient::Connect(const std::string& target, const std::string& version) {
    if (!net::ParseHostPort(target) || version.size() > net::kMaxAppFieldBytes || !net::IsCleanUtf8(version))
        return false;
    if (state != RoomClientState::Disconnected) Disconnect();
    address = target;
    appVersion = version;
    connectAttempt = 0;
    return StartConnect();
}

void RoomClient::OpenHost() {
    CloseHost();
    enet_initialize();
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (host) {
        host->maximumPacketSize = net::kMaxDatagramBytes;
        host->maximumWaitingData = net::kMaxWaitingDataBytes;
    }
}

RoomClient::Traffic RoomClient::TrafficSoFar() const {
    Traffic traffic = closedHostsTraffic;
    if (host) {
        traffic.bytesSent += host->totalSentData;
        traffic.bytesReceived += host->totalReceivedData;
        traffic.datagramsSent += host->totalSentPackets;
        traffic.datagramsReceived += host->totalReceivedPackets;
    }
    return traffic;
}

void RoomClient::CloseHost() {
    closedHostsTraffic = TrafficSoFar();
    if (host) enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
    transportUp = false;
}

bool RoomClient::StartConnect() {
    const auto hp = net::ParseHostPort(address);
    OpenHost();
    ENetAddress target{};
    if (!host || enet_address_set_host(&target, hp->host.c_str()) != 0) {
        CloseHost();
        state = RoomClientState::Disconnected;
        return false;
    }
    target.port = hp->port;
    peer = enet_host_connect(host, &target, 2, net::kProtocolVersion);
    if (!peer) {
        CloseHost();
        return false;
    }
    const bool probe = connectAttempt == 0 && options.hostWhenNobodyAnswers && net::IsLoopback(hp->host);
    connectDeadline = LocalSeconds() + (probe ? options.loopbackProbeTimeout : options.connectTimeout);
    state = RoomClientState::Connecting;
    clock.Reset();
    return true;
}

void RoomClient::OnConnectTimeout() {
    const auto hp = net::ParseHostPort(address);
    const bool loopback = net::IsLoopback(hp->host);
    ++connectAttempt;
    if (connectAttempt == 1 && loopback && options.hostWhenNobodyAnswers && !embedded) {
        // Nothing answers on this machine: serve the rooms ourselves, on that port.
        try {
            CloseHost();
            embedded = std::make_unique<net::EmbeddedServer>(hp->port);
        } catch (const std::exception&) {
            // Taken: either another game is starting its own server right now, or something else holds the port.
        }
        StartConnect();
        return;
    }
    CloseHost();
    state = RoomClientState::Disconnected;
    const std::string reason =
        loopback && !embedded ? "port " + std::to_string(hp->port) + " is taken by something that is not a room server"
                              : "no room server answers at " + address;
    pendingRejoin.reset();
    Notify([&](RoomListener& l) {
        if (l.disconnected) l.disconnected(reason);
    });
}

void RoomClient::Disconnect() {
    if (state == RoomClientState::Disconnected) return;
    if (peer && transportUp) {
        enet_peer_disconnect_later(peer, rooms::kGoodbye);
        // Let the goodbye go out; the server treats it as leaving the room.
        ENetEvent event;
        for (int i = 0; i < 10 && enet_host_service(host, &event, 5) >= 0; ++i) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    CloseHost();
    const bool wasInRoom = InRoom();
    ResetRoom(true);
    inLobby = false;
    state = RoomClientState::Disconnected;
    deferred.push_back([this, wasInRoom] {
        if (wasInRoom)
            Notify([](RoomListener& l) {
                if (l.leftRoom) l.leftRoom();
            });
        Notify([](RoomListener& l) {
            if (l.disconnected) l.disconnected("disconnected");
        });
    });
}

void RoomClient::DropWithoutGoodbye() {
    CloseHost();
    ResetRoom(false);
    inLobby = false;
    state = RoomClientState::Disconnected;
}

bool RoomClient::Rejoin(const RejoinTicket& ticket) {
    if (ticket.actor == 0 || !Connect(ticket.address, ticket.appVersion)) return false;
    pendingRejoin = ticket;
    return true;
}

RejoinTicket RoomClient::Ticket() const {
    if (!InRoom()) return {};
    return {address, appVersion, roomName, localActor, secret};
}

void RoomClient::Send(MsgType type, Json body) {
    if (!peer || !transportUp) return;
    SendBytes(type, net::Encode(net::Message{type, std::move(body)}));
}

void RoomClient::SendBytes(MsgType type, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        Notify([](RoomListener& l) {
            if (l.error) l.error(static_cast<int>(net::ErrorCode::TooMany), "message too large to send");
        });
        return;
    }
    const int channel = net::ChannelOf(type);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
}

void RoomClient::Ping() {
    const double now = LocalSeconds();
    if (now < nextPing) return;
    nextPing = now + (pingsSent++ < 10 ? 0.1 : 1.0);  // a quick first estimate, then a steady watch
    if (pingsInFlight.size() > 8) pingsInFlight.erase(pingsInFlight.begin());
    pingsInFlight.insert(now);
    Send(MsgType::Ping, {{"ct", now}});
}

void RoomClient::Poll() {
    std::vector<std::function<void()>> notifications;
    notifications.swap(deferred);
    for (auto& notify : notifications)
        notify();
    DeliverUnrouted();
    if (host) {
        ENetEvent event;
        int budget = 1000;
        while (host && budget-- > 0 && enet_host_service(host, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    transportUp = true;
                    Send(MsgType::Hello, {{"app", net::kApplicationName}, {"build", appVersion}, {"nick", nickname}});
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                                 event.packet->dataLength);
                    if (!waitingForScene) {
                        // Relayed calls, the most frequent reliable message, are read without a JSON tree.
                        if (std::optional<net::RpcEventWire> call = net::ReadRpcEvent(bytes)) {
                            enet_packet_destroy(event.packet);
                            OnRpc(RpcCall{call->view, std::move(call->name), std::move(call->args), call->sender});
                            break;
                        }
                    }
                    net::DecodeResult decoded = net::Decode(bytes, net::Direction::ToClient);
                    enet_packet_destroy(event.packet);
                    if (!decoded.message) break;  // a newer server's message this client does not know
                    if (waitingForScene && decoded.message->type != MsgType::Pong) {
                        if (held.size() < 4096) held.push_back(std::move(*decoded.message));
                    } else {
                        Dispatch(*decoded.message);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    OnTransportDisconnect(event.data);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
    }
    if (state == RoomClientState::Connecting && !transportUp && LocalSeconds() > connectDeadline) OnConnectTimeout();
    if (host && transportUp && state >= RoomClientState::Connected) Ping();
    if (host) enet_host_flush(host);
}

void RoomClient::OnTransportDisconnect(uint32_t reason) {
    const bool wasConnecting = state == RoomClientState::Connecting && !transportUp;
    CloseHost();
    if (wasConnecting && reason == 0) {
        // Refused before the handshake without a reason: same as nobody answering.
        connectDeadline = 0.0;
        state = RoomClientState::Connecting;
        OnConnectTimeout();
        return;
    }
    const bool wasInRoom = InRoom();
    ResetRoom(true);
    inLobby = false;
    state = RoomClientState::Disconnected;
    const std::string text = ReasonText(reason);
    if (wasInRoom)
        Notify([](RoomListener& l) {
            if (l.leftRoom) l.leftRoom();
        });
    Notify([&](RoomListener& l) {
        if (l.disconnected) l.disconnected(text);
    });
}

// ---- incoming ----

void RoomClient::Dispatch(const net::Message& message) {
    const Json& b = message.body;
    switch (message.type) {
        case MsgType::Welcome:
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
            if (pingsInFlight.erase(sent) > 0) clock.AddSample(sent, LocalSeconds(), b["st"].get<double>());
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
            if (b["full"].get<bool>()) rooms.clear();
            std::vector<RoomListing> changed;
            for (const auto& r : b["rooms"]) {
                RoomListing listing{r["room"].get<std::string>(), r["count"].get<int>(), r["max"].get<int>(),
                                    r["open"].get<bool>(), r["removed"].get<bool>()};
                if (listing.removed) {
                    rooms.erase(listing.name);
                } else {
                    rooms[listing.name] = listing;
                }
                changed.push_back(std::move(listing));
            }
            Notify([&](RoomListener& l) {
                if (l.roomList) l.roomList(changed);
            });
            break;
        }
        case MsgType::Joined:
            OnJoined(b);
            break;
        case MsgType::JoinFailed: {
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
            Notify([](RoomListener& l) {
                if (l.leftRoom) l.leftRoom();
            });
            break;
        case MsgType::PlayerEntered:
            OnPlayerEntered(b);
            break;
        case MsgType::PlayerLeft:
            OnPlayerLeft(b["actor"].get<int>());
            break;
        case MsgType::MasterChanged: {
            masterActor = b["actor"].get<int>();
            const int actor = masterActor;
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
            roomOptions.listed = b["listed"].get<bool>();
            roomOptions.open = b["open"].get<bool>();
            break;
        case MsgType::Nickname:
            MemberEntry(b["actor"].get<int>()).nickname = b["nick"].get<std::string>();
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
        default:
            break;
    }
}

void RoomClient::OnJoined(const Json& b) {
    const bool rejoined = b["rejoined"].get<bool>();
    if (!rejoined) ResetRoom(true);
    state = RoomClientState::InRoom;
    inLobby = false;
    roomName = b["room"].get<std::string>();
    localActor = b["actor"].get<int>();
    secret = b["secret"].get<std::string>();
    masterActor = b["master"].get<int>();
    roomOptions = {b["listed"].get<bool>(), b["open"].get<bool>(), b["max"].get<int>()};
    MemberEntry(localActor).nickname = nickname;
    Notify([](RoomListener& l) {
        if (l.joinedRoom) l.joinedRoom();
    });
    const int scene = b["scene"].get<int>();
    if (automaticallySyncScene && scene >= 0 && runtime && runtime->Scenes().Active().Index() != scene)
        OnSceneLoad(scene);
}

RoomMember& RoomClient::MemberEntry(int actor) {
    auto it =
        std::lower_bound(members.begin(), members.end(), actor, [](const RoomMember& m, int a) { return m.actor < a; });
    if (it == members.end() || it->actor != actor) it = members.insert(it, RoomMember{actor, {}, {}});
    return *it;
}

void RoomClient::OnPlayerEntered(const Json& b) {
    const int actor = b["actor"].get<int>();
    const bool known = Member(actor) != nullptr;
    RoomMember& member = MemberEntry(actor);
    member.nickname = b["nick"].get<std::string>();
    if (known) return;
    const RoomMember copy = member;
    Notify([&](RoomListener& l) {
        if (l.playerEntered) l.playerEntered(copy);
    });
}

void RoomClient::OnPlayerLeft(int actor) {
    std::erase_if(members, [actor](const RoomMember& m) { return m.actor == actor; });
    Notify([&](RoomListener& l) {
        if (l.playerLeft) l.playerLeft(actor);
    });
}

void RoomClient::OnProperties(const Json& b) {
    const int actor = b["actor"].get<int>();
    const net::Properties changed = net::PropertiesFromJson(b["props"]);
    RoomMember& member = MemberEntry(actor);
    for (const auto& [key, value] : changed)
        member.properties[key] = value;
    const std::vector<std::string> keys = KeysOf(changed);
    Notify([&](RoomListener& l) {
        if (l.playerPropertiesChanged) l.playerPropertiesChanged(actor, keys);
    });
}

void RoomClient::OnRoomProperties(const Json& b) {
    const net::Properties changed = net::PropertiesFromJson(b["props"]);
    for (const auto& [key, value] : changed)
        roomProperties[key] = value;
    const std::vector<std::string> keys = KeysOf(changed);
    Notify([&](RoomListener& l) {
        if (l.roomPropertiesChanged) l.roomPropertiesChanged(keys);
    });
}

void RoomClient::OnInstantiated(const NetObjectInfo& info) {
    const bool known = objects.contains(info.view);
    objects[info.view] = info;
    if (!known || !LocalObject(info.view)) {
        GameObject* copy = nullptr;
        const NetObjectInfo* outer = instantiating;
        const int outerViews = instantiatingViews;
        instantiating = &objects[info.view];
        instantiatingViews = 0;
        try {
            if (onInstantiate) {
                copy = onInstantiate(info);
            } else if (runtime && !info.path.starts_with(options.templateFolder)) {
                runtime->GetLog().Error("room client: " + info.path + " is not a networked template");
            } else if (runtime) {
                copy = &runtime->Clone(info.path, info.position, info.rotation);
            }
        } catch (const std::exception& e) {
            if (runtime) runtime->GetLog().Error("room client: cannot instantiate " + info.path + ": " + e.what());
        }
        instantiating = outer;
        instantiatingViews = outerViews;
        if (copy) {
            localCopies[info.view] = copy->weak_from_this();
            if (auto* view = copy->GetComponent<NetworkView>(); view && view->ViewId() != info.view)
                view->Bind(info.view, info.owner, info.data, view->SubView());
        }
    }
    Notify([&](RoomListener& l) {
        if (l.instantiated) l.instantiated(info);
    });
}

void RoomClient::OnDestroyed(int view) {
    objects.erase(view);
    DestroyLocalCopy(view);
    std::erase_if(unrouted, [view](const RpcCall& c) { return c.view == view; });
    Notify([&](RoomListener& l) {
        if (l.destroyed) l.destroyed(view);
    });
}

void RoomClient::DestroyLocalCopy(int view) {
    const auto it = localCopies.find(view);
    if (it == localCopies.end()) return;
    if (auto object = it->second.lock(); object && !object->IsDestroying() && !object->IsDestroyed()) object->Destroy();
    localCopies.erase(it);
}

namespace {

// Splits "sub|name" (the call of an object's sub-view) into its parts; a plain name is for sub-view 0.
void SplitSubView(RpcCall& call) {
    const size_t bar = call.name.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 2) return;
    int sub = 0;
    for (size_t i = 0; i < bar; ++i) {
        if (call.name[i] < '0' || call.name[i] > '9') return;
        sub = sub * 10 + (call.name[i] - '0');
    }
    if (sub >= RoomClient::kMaxSubViews) return;
    call.sub = sub;
    call.name.erase(0, bar + 1);
}

}  // namespace

void RoomClient::OnRpc(RpcCall call) {
    SplitSubView(call);
    if (FindView(call.view, call.sub)) {
        Deliver(call);
    } else {
        // The view may come with a scene still loading or an object still to be created.
        if (unrouted.size() >= 256) unrouted.pop_front();
        unrouted.push_back(call);
    }
    Notify([&](RoomListener& l) {
        if (l.rpc) l.rpc(call);
    });
}

void RoomClient::Deliver(const RpcCall& call) {
    NetworkView* view = FindView(call.view, call.sub);
    if (!view) return;
    if (runtime) {
        runtime->Guard(*view, "Rpc " + call.name, [&] { view->Deliver(call); });
    } else {
        view->Deliver(call);
    }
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

void RoomClient::ResetRoom(bool destroyObjects) {
    if (destroyObjects) {
        for (const auto& [view, info] : objects)
            DestroyLocalCopy(view);
    }
    localCopies.clear();
    objects.clear();
    members.clear();
    roomProperties.clear();
    unrouted.clear();
    roomName.clear();
    localActor = 0;
    masterActor = 0;
    secret.clear();
    nextLocalView = 1;
    waitingForScene = false;
    held.clear();
}

// ---- requests ----

void RoomClient::JoinLobby() {
    Send(MsgType::JoinLobby, Json::object());
}

void RoomClient::LeaveLobby() {
    inLobby = false;
    Send(MsgType::LeaveLobby, Json::object());
}

std::vector<RoomListing> RoomClient::Rooms() const {
    std::vector<RoomListing> out;
    for (const auto& [name, listing] : rooms)
        out.push_back(listing);
    return out;
}

std::string RoomClient::RoomRequestRefusal(const std::string& name) const {
    if (!IsConnected()) return "not connected to the room service";
    if (name.empty()) return "the room has no name";
    if (name.size() > net::kMaxRoomNameBytes)
        return "the room name is longer than " + std::to_string(net::kMaxRoomNameBytes) + " bytes";
    if (!net::IsCleanUtf8(name)) return "the room name holds characters that cannot be sent";
    return {};
}

bool RoomClient::RefuseRoomRequest(const std::string& name) {
    std::string refusal = RoomRequestRefusal(name);
    if (refusal.empty()) return false;
    // Told in the next Poll, as the server's refusal would be: the server would disconnect a peer for the message.
    deferred.push_back([this, refusal = std::move(refusal)] {
        Notify([&](RoomListener& l) {
            if (l.joinFailed) l.joinFailed(refusal);
        });
    });
    return true;
}

void RoomClient::CreateRoom(const std::string& name, const RoomOptions& opts) {
    if (RefuseRoomRequest(name)) return;
    state = RoomClientState::JoiningRoom;
    Send(MsgType::CreateRoom, {{"room", name}, {"listed", opts.listed}, {"open", opts.open}, {"max", opts.maxMembers}});
}

void RoomClient::JoinRoom(const std::string& name) {
    if (RefuseRoomRequest(name)) return;
    state = RoomClientState::JoiningRoom;
    Send(MsgType::JoinRoom, {{"room", name}});
}

void RoomClient::LeaveRoom() {
    Send(MsgType::LeaveRoom, Json::object());
}

void RoomClient::SetRoomListed(bool listed) {
    Send(MsgType::SetRoomFlags, {{"listed", listed}});
}

void RoomClient::SetRoomOpen(bool open) {
    Send(MsgType::SetRoomFlags, {{"open", open}});
}

void RoomClient::SetNickname(const std::string& name) {
    nickname = name.substr(0, net::kMaxNicknameBytes);
    while (!nickname.empty() && !net::IsCleanUtf8(nickname))
        nickname.pop_back();  // a character cut in half at the limit, or one that cannot travel
    if (localActor != 0) MemberEntry(localActor).nickname = nickname;
    Send(MsgType::SetNickname, {{"nick", nickname}});
}

const RoomMember* RoomClient::Member(int actor) const {
    for (const auto& m : members) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

void RoomClient::SetPlayerProperties(const net::Properties& changed) {
    if (!InRoom()) return;
    Send(MsgType::SetPlayerProps, {{"actor", localActor}, {"props", net::ToJson(changed)}});
}

std::optional<net::NetValue> RoomClient::PlayerProperty(int actor, const std::string& key) const {
    const RoomMember* member = Member(actor);
    if (!member) return std::nullopt;
    const auto it = member->properties.find(key);
    if (it == member->properties.end()) return std::nullopt;
    return it->second;
}

void RoomClient::SetScore(int value) {
    if (InRoom()) Send(MsgType::SetScore, {{"actor", localActor}, {"value", value}});
}

void RoomClient::AddScore(int actor, int delta) {
    if (InRoom()) Send(MsgType::AddScore, {{"actor", actor}, {"delta", delta}});
}

int RoomClient::Score(int actor) const {
    const RoomMember* member = Member(actor);
    return member ? member->Score() : 0;
}

void RoomClient::SetRoomProperties(const net::Properties& changed) {
    if (InRoom()) Send(MsgType::SetRoomProps, {{"props", net::ToJson(changed)}});
}

int RoomClient::Instantiate(const std::string& templatePath, Vec3 position, float rotation, int group,
                            net::NetValues data) {
    if (!InRoom() || !net::IsTemplatePath(templatePath) || group < 0 || group > net::kMaxGroup) return 0;
    const Json dataJson = net::ToJson(data);
    if (data.size() > net::kMaxValuesPerList || net::PackedSize(dataJson) > net::kMaxInstantiationDataBytes) return 0;
    int owned = 0;
    for (const auto& [view, info] : objects) {
        if (info.owner == localActor) ++owned;
    }
    if (owned >= net::kMaxObjectsPerMember) return 0;
    int view = 0;
    for (int tries = 0; tries < net::kViewIdBlock && view == 0; ++tries) {
        const int candidate = localActor * net::kViewIdBlock + nextLocalView;
        nextLocalView = nextLocalView % (net::kViewIdBlock - 1) + 1;
        if (!objects.contains(candidate)) view = candidate;
    }
    if (view == 0) return 0;
    Send(MsgType::Instantiate, {{"view", view},
                                {"path", templatePath},
                                {"pos", {position.x, position.y, position.z}},
                                {"rot", rotation},
                                {"group", group},
                                {"data", dataJson}});
    OnInstantiated(NetObjectInfo{view, localActor, templatePath, position, rotation, group, std::move(data)});
    return view;
}

GameObject* RoomClient::LocalObject(int view) const {
    const auto it = localCopies.find(view);
    if (it == localCopies.end()) return nullptr;
    auto object = it->second.lock();
    return object && !object->IsDestroyed() ? object.get() : nullptr;
}

void RoomClient::Destroy(int view) {
    const auto it = objects.find(view);
    if (it == objects.end() || it->second.owner != localActor) return;
    Send(MsgType::Destroy, {{"view", view}});
    OnDestroyed(view);
}

void RoomClient::Rpc(int view, const std::string& name, const net::NetValues& args, bool buffered, bool echo, int sub) {
    if (!InRoom() || sub < 0 || sub >= kMaxSubViews) return;
    const std::string wireName = sub == 0 ? name : std::to_string(sub) + "|" + name;
    if (peer && transportUp) {
        // Calls are what the others react to: packed without a JSON tree, they leave now, not with the next poll.
        SendBytes(MsgType::Rpc, net::RpcBytes(view, wireName, args, buffered, echo));
        enet_host_flush(host);
    }
    // An echo call runs here when the server sends it back, like everyone else's, and only then.
    if (!echo) OnRpc(RpcCall{view, wireName, args, localActor});
}

void RoomClient::SendSync(int view, const SyncState& s) {
    if (!InRoom()) return;
    Send(MsgType::Sync, {{"view", view},
                         {"pos", {s.position.x, s.position.y}},
                         {"vel", {s.velocity.x, s.velocity.y}},
                         {"facing", s.facing < 0 ? -1 : 1},
                         {"time", s.time}});
}

void RoomClient::LoadSceneSynced(int index) {
    if (!InRoom()) {
        // Nobody to take along (a room just left, a lost connection): the scene loads here alone.
        if (runtime && runtime->Scenes().Entry(index)) runtime->Scenes().LoadScene(index);
        return;
    }
    if (!IsMasterClient()) return;
    Send(MsgType::LoadScene, {{"index", index}});
    if (!runtime || !runtime->Scenes().Entry(index)) return;
    runtime->Scenes().LoadScene(index);
    waitingForScene = true;  // what the others send from now on belongs to the new scene
}

void RoomClient::Dump(nlohmann::json& services) const {
    static constexpr const char* kStates[] = {"disconnected", "connecting", "connected", "joining", "in room"};
    const Traffic traffic = TrafficSoFar();
    services["rooms"] = {{"state", kStates[static_cast<int>(state)]},
                         {"actor", localActor},
                         {"room", roomName},
                         {"hosting", IsHosting()},
                         {"roundTrip", RoundTrip()},
                         {"bytesSent", traffic.bytesSent},
                         {"bytesReceived", traffic.bytesReceived},
                         {"datagramsSent", traffic.datagramsSent},
                         {"datagramsReceived", traffic.datagramsReceived}};
}

double RoomClient::Time() const {
    return clock.ServerTime(LocalSeconds());
}

// ---- listeners and views ----

int RoomClient::AddListener(RoomListener listener) {
    listeners.push_back({nextListener, std::make_shared<RoomListener>(std::move(listener)), {}, false});
    return nextListener++;
}

int RoomClient::AddListener(Component& owner, RoomListener listener) {
    listeners.push_back(
        {nextListener, std::make_shared<RoomListener>(std::move(listener)), owner.weak_from_this(), true});
    return nextListener++;
}

void RoomClient::RemoveListener(int handle) {
    for (auto& l : listeners) {
        if (l.handle == handle) l.handle = 0;  // removed after the current notification
    }
}

template <class F>
void RoomClient::Notify(F&& call) {
    // A callback may add or remove listeners: walk over the handles present now.
    std::vector<int> handles;
    for (const auto& l : listeners)
        handles.push_back(l.handle);
    for (const int handle : handles) {
        const auto it = std::find_if(listeners.begin(), listeners.end(),
                                     [handle](const Listener& l) { return l.handle == handle && handle != 0; });
        if (it == listeners.end()) continue;
        if (it->owned) {
            auto owner = it->owner.lock();
            if (!owner || owner->IsDestroyed()) {
                it->handle = 0;
                continue;
            }
            const std::shared_ptr<RoomListener> callbacks = it->callbacks;
            if (runtime) {
                runtime->Guard(*owner, "room callback", [&] { call(*callbacks); });
            } else {
                call(*callbacks);
            }
            continue;
        }
        const std::shared_ptr<RoomListener> callbacks = it->callbacks;
        call(*callbacks);
    }
    std::erase_if(listeners, [](const Listener& l) { return l.handle == 0; });
}

void RoomClient::RegisterView(NetworkView& view) {
    auto& subs = views[view.ViewId()];
    if (subs.size() <= static_cast<size_t>(view.SubView())) subs.resize(view.SubView() + 1);
    subs[view.SubView()] = std::static_pointer_cast<Component>(view.shared_from_this());
    viewsAdded = true;
}

void RoomClient::DeliverUnrouted() {
    // Calls that arrived before their view existed go out once it does, in order; the view's components have
    // registered their handlers by then. Only a new view can take any of them, so without one nothing is looked at.
    if (unrouted.empty() || !viewsAdded) return;
    viewsAdded = false;
    std::deque<RpcCall> waiting;
    waiting.swap(unrouted);
    for (auto& call : waiting) {
        if (FindView(call.view)) {
            Deliver(call);
        } else {
            unrouted.push_back(std::move(call));
        }
    }
}

void RoomClient::UnregisterView(NetworkView& view) {
    const auto it = views.find(view.ViewId());
    if (it == views.end() || it->second.size() <= static_cast<size_t>(view.SubView())) return;
    auto& slot = it->second[view.SubView()];
    if (slot.lock().get() == &view) slot.reset();
    for (const auto& other : it->second) {
        if (!other.expired()) return;
    }
    views.erase(it);
}

NetworkView* RoomClient::FindView(int view, int sub) const {
    const auto it = views.find(view);
    if (it == views.end() || sub < 0 || it->second.size() <= static_cast<size_t>(sub)) return nullptr;
    auto component = it->second[sub].lock();
    if (!component || component->IsDestroyed()) return nullptr;
    return static_cast<NetworkView*>(component.get());
}

}  // namespace rt
