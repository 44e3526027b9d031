// The room service's client: lobby, rooms, members, properties, networked objects, remote calls, synced scene
// loads and the network clock. Non-blocking: requests are sent at once, and every answer and event is delivered
// by Poll(), which the frame loop calls in its callbacks phase.
//
// In a fleet of room servers, the server may answer a room request with a Redirect to the server that holds the
// room: the client follows it on a second connection while the first one keeps its lobby, and carries on there once
// the room is joined (see docs/protocol.md).
//
// The client is the composition of parts that each own one state: the connection (net::RoomConnection: closed,
// opening, welcomed), the rebuild after a drop (net::LinkRebuild: the link watch's phase), the move between servers
// (net::RoomMove: connecting, welcomed, joined, failed) and the replay settling after a rejoin (net::RejoinReplay:
// live, replaying); RoomClientState is where the client stands with its room. Incoming messages go through a table
// from message type to handler (room_client_dispatch.cpp).
//
// Connecting to a loopback address where nothing answers starts a room server on that port through the options'
// hostServer factory, when the game hands one over (see Connect), so two windows on one machine can play without
// any set-up.
#pragma once

#include "platform/core/system.h"
#include "platform/net/client_transport.h"
#include "platform/net/frame_call_batch.h"
#include "platform/net/hosted_server.h"
#include "platform/net/link_rebuild.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/rejoin_replay.h"
#include "platform/net/room_connection.h"
#include "platform/net/room_listeners.h"
#include "platform/net/room_mirror.h"
#include "platform/net/room_move.h"
#include "platform/net/room_types.h"
#include "platform/net/state_calls.h"
#include "platform/net/view_directory.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Component;
class GameObject;
class NetworkView;
class Runtime;

struct RoomClientOptions {
    double connectTimeout = 3.0;        ///< seconds before a connection attempt fails
    double loopbackProbeTimeout = 0.5;  ///< seconds to wait on loopback before hosting a room server
    bool hostWhenNobodyAnswers = true;  ///< start a room server on a silent loopback port (needs hostServer)
    net::HostServerFactory hostServer;  ///< makes that server; empty: this client never hosts
    std::string templateFolder = "NetworkTemplates/";  ///< remote members may only instantiate templates here
    /// When a silent link counts as quiet, is given up and rebuilt, and when rebuilding it is pointless.
    net::LinkWatch::Timing link;
    double reconnectAttemptTimeout = 1.5;  ///< seconds one attempt to reach the server again may take
    /// The protocol version announced to the server (another value only to test how a mismatch reads).
    uint32_t protocolVersion = net::kProtocolVersion;
    std::string bindAddress;  ///< local IPv4 address the client's connection is sent from (any port); empty: any
    /// The server's public key (64 hex digits) for the address Connect is given without one ("host:port#KEY" gives
    /// its own): any other key is refused there. Empty: the first key seen for the address is trusted from then on.
    std::string serverKey;
    /// Makes the transport of each connection; empty: ENet (net::RoomTransport).
    net::TransportFactory transport;
};

class RoomClient : public System {
public:
    /// `runtime` (optional) lets the client clone networked templates and follow synced scene loads.
    explicit RoomClient(Runtime* runtime = nullptr, RoomClientOptions options = {});
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- connection ----
    /// Starts connecting to "host:port", or "host:port#KEY" to pin the server's public key KEY (64 hex digits: a server
    /// there showing another key is refused with kServerKeyRefusedText); false when the address is malformed.
    /// `connected` or `disconnected` follows. On a loopback address where nothing answers, a room server is started
    /// there through the options' hostServer and used; if the port is taken by something that is not a room server,
    /// `disconnected` reports it. Without hosting, `disconnected` says that no room server answers. False too when
    /// bindAddress cannot be bound.
    bool Connect(const std::string& address, const std::string& appVersion);
    /// Connects to the configured address: the game's ROOMS environment variable (RUNFIRE_ROOMS for this game),
    /// else 127.0.0.1:7777.
    bool ConnectUsingSettings(const std::string& appVersion);
    /// Leaves the room and disconnects politely without waiting: the goodbye finishes in later Polls (see
    /// net::ClientTransport::Goodbye); `leftRoom` and `disconnected` follow in the next Poll.
    void Disconnect();
    /// Abandons the connection without a goodbye, as a crash or a lost network would (the server keeps the
    /// member's place for the rejoin window); this client does not reconnect by itself after it.
    void DropWithoutGoodbye();
    /// Connects again and takes back the member's place in its room. (A link that goes silent or drops while
    /// connected is rebuilt by the client itself: `reconnecting`, then `reconnected` or, once the server's
    /// window has passed, `disconnected`; the room, its members, objects and local copies are kept meanwhile, and
    /// the reliable requests made meanwhile go once the link is back.)
    bool Rejoin(const RejoinTicket& ticket);
    /// What a rejoin needs; actor 0 when not in a room.
    [[nodiscard]] RejoinTicket Ticket() const;
    [[nodiscard]] RoomClientState State() const { return state; }
    [[nodiscard]] bool IsConnected() const { return state >= RoomClientState::Connected; }
    [[nodiscard]] bool InRoom() const { return state == RoomClientState::InRoom; }
    /// True from `reconnecting` until `reconnected` or the final `disconnected`.
    [[nodiscard]] bool Reconnecting() const { return rebuild.announced; }
    /// Why the last connection ended while this member was in a room, when it ended without Disconnect (lost,
    /// refused or closed by the server): what a screen opened afterwards tells. Empty again from the next Connect.
    [[nodiscard]] const std::optional<std::string>& RoomLostReason() const { return roomLost; }
    /// True from a Redirect's arrival until its room is joined on the server it names or the move fails.
    [[nodiscard]] bool Moving() const { return move != nullptr; }
    /// The "host:port" of the server this client is connected (or connecting) to.
    [[nodiscard]] const std::string& ServerAddress() const { return link.address; }
    /// True when this client started the room server it uses.
    [[nodiscard]] bool IsHosting() const { return link.hosted != nullptr; }
    /// Sets the factory of the room server this client hosts on a silent loopback port (the game's start-up hands
    /// it over; the runtime has none of its own).
    void HostServersWith(net::HostServerFactory factory) { options.hostServer = std::move(factory); }
    /// Makes every connection from now on with `factory` (empty: the build's own); call it before Connect. A program
    /// that speaks another transport than its build's (a benchmark's WebSocket) sets it at start-up.
    void UseTransports(net::TransportFactory factory);
    /// Sets when a silent link counts as quiet, is rebuilt and is given up (from the next connection on).
    void WatchLinkWith(const net::LinkWatch::Timing& timing) {
        options.link = timing;
        rebuild.watch = net::LinkWatch(timing);
    }
    /// Announces another protocol version from the next connection on (to see how a mismatch reads).
    void AnnounceProtocolVersion(uint32_t version) { options.protocolVersion = version; }

    /// What `disconnected` says when the server speaks another protocol version.
    static constexpr const char* kVersionMismatchText =
        "The game and the server are different versions: update the game";
    /// What `joinFailed` says when a Redirect names no valid "host:port".
    static constexpr const char* kBadRedirectText = "The room service sent a bad server address";
    /// How often a connected client asks the server for the time, in seconds (its answers keep a quiet link heard).
    static constexpr double kPingSeconds = net::RoomConnection::kPingSeconds;

    /// Sends and receives; delivers every callback. Called once per frame.
    void Poll();

    // ---- lobby ----
    void JoinLobby();
    void LeaveLobby();
    [[nodiscard]] bool InLobby() const { return inLobby; }
    /// The listed rooms as last reported.
    [[nodiscard]] std::vector<RoomListing> Rooms() const;

    // ---- rooms ----
    /// Asks to create / join a room. A request that cannot be sent (no connection, an empty name, one over
    /// net::kMaxRoomNameBytes or with characters the wire refuses) is not sent: `joinFailed` tells why in the next
    /// Poll. A Redirect is followed once (see Moving): `joinedRoom` as for a direct join, or `joinFailed` with the
    /// first connection and its lobby kept.
    void CreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRoom(const std::string& name);
    /// Why a room request with this name would not be sent; empty when it would.
    [[nodiscard]] std::string RoomRequestRefusal(const std::string& name) const;
    /// Leaves the room; during a move, abandons it instead (`leftRoom` follows in the next Poll).
    void LeaveRoom();
    [[nodiscard]] const std::string& RoomName() const { return room.name; }
    [[nodiscard]] const RoomOptions& CurrentRoomOptions() const { return room.options; }
    /// Changes the room's listed / open flags (master client only).
    void SetRoomListed(bool listed);
    void SetRoomOpen(bool open);

    // ---- members ----
    void SetNickname(const std::string& nickname);
    [[nodiscard]] const std::string& Nickname() const { return nickname; }
    /// The local member's actor number; 0 outside a room.
    [[nodiscard]] int LocalActor() const { return room.localActor; }
    [[nodiscard]] int MasterActor() const { return room.masterActor; }
    [[nodiscard]] bool IsMasterClient() const { return InRoom() && room.masterActor == room.localActor; }
    /// The room's members by ascending actor number (the local one included).
    [[nodiscard]] const std::vector<RoomMember>& Members() const { return room.members; }
    /// A member by actor number, or nullptr.
    [[nodiscard]] const RoomMember* Member(int actor) const { return room.Member(actor); }

    // ---- properties ----
    /// Sets entries of the local member's properties.
    void SetPlayerProperties(const net::Properties& changed);
    /// A member's property, or nothing.
    [[nodiscard]] std::optional<net::NetValue> PlayerProperty(int actor, const std::string& key) const;
    /// Sets the local member's room score.
    void SetScore(int value);
    /// Adds to a member's room score (the server takes another member's only as +1, one death).
    void AddScore(int actor, int delta);
    /// Sets every member's room score to 0 (master client only; others change nothing).
    void ResetScores();
    /// A member's room score; 0 when unset or unknown.
    [[nodiscard]] int Score(int actor) const;
    /// Sets room properties (master client only; others are refused).
    void SetRoomProperties(const net::Properties& changed);
    [[nodiscard]] const net::Properties& RoomProperties() const { return room.properties; }

    // ---- networked objects and remote calls ----
    /// Creates a networked object from a template path on every member; returns its view id (0 when refused
    /// locally). With a runtime, the local copy is cloned at once (see LocalObject).
    int Instantiate(const std::string& templatePath, Vec3 position, float rotation, int group = 0,
                    net::NetValues data = {});
    /// The local copy of a networked object, or nullptr.
    [[nodiscard]] GameObject* LocalObject(int view) const;
    /// Destroys an own networked object on every member.
    void Destroy(int view);
    /// Calls a method by name through a view on every member; buffered calls are replayed to members who join later.
    /// The local member runs it at once, or with `echo` when the server sends it back, in the order the server put
    /// it among the other members' calls (so every member runs the room's calls in one order).
    /// `sub` picks one of the object's several views (a gun on a body): 0 the first in build order, up to
    /// kMaxSubViews - 1; on the wire the name carries it as "sub|name". `keepSeconds` (1..net::kMaxKeepSeconds)
    /// bounds a buffered call that matters to a later joiner only that long (a shot): the server keeps the view's
    /// newest calls of that name within it, and never refuses one for a full buffer.
    void Rpc(int view, const std::string& name, const net::NetValues& args, bool buffered, bool echo = false,
             int sub = 0, int keepSeconds = 0);
    /// Calls a method made every frame (a running timer's value, a repeated match end) on every member: this member
    /// runs it at once; the others get the latest call of this view and name, unreliably, a few times a second
    /// (net::kFrameCallSendSeconds), in the datagram of this member's next object state where there is one; a value
    /// that stays the same only once a second after its first sends (net::FrameCallBatch). Only for calls whose
    /// receivers keep the latest value or change nothing on a repeat: the ones in between are never sent, and one may
    /// be lost.
    void FrameCall(int view, const std::string& name, const net::NetValues& args, int sub = 0);
    /// Calls a method without arguments on every member, carried with the next states of the view's object
    /// (SendSync) instead of as a reliable call of its own: this member runs it at once; each state lists it again
    /// kCarriedRepeats times (net/protocol/limits.h), and the others run it once, spread as far from the other calls
    /// of its state as it was made. For a frequent call on a moving object (a rifle's shots). It goes as a plain call
    /// (buffered under `keepSeconds` when that is above 0) when the object made no call within
    /// net::kCarriedQuietSeconds (a lone shot leaves at once), when no state takes it within
    /// net::kCarriedWaitSeconds, and when a reliable message leaves before its state (no reliable call overtakes
    /// it: a hit its shot).
    void RpcWithState(int view, const std::string& name, int sub = 0, int keepSeconds = 0);
    /// True when calls carried with `view`'s states wait for its next state.
    [[nodiscard]] bool CallsWaitForState(int view) const { return stateCalls.Waiting(view); }
    /// How many network views one networked object may carry.
    static constexpr int kMaxSubViews = ViewDirectory::kMaxSubViews;
    /// Sends a synchronisation state of an own view (unreliable, sequenced).
    void SendSync(int view, const SyncState& state);
    /// The networked objects of the room.
    [[nodiscard]] const std::map<int, NetObjectInfo>& Objects() const { return objects; }

    // ---- scenes ----
    /// Loads a scene on every member (master client only): locally now, the others follow when they sync. Outside a
    /// room it loads the scene here alone; a member that is not the master changes nothing.
    void LoadSceneSynced(int index);
    /// When on, this member follows the master's scene loads (and the room's scene when it joins).
    bool automaticallySyncScene = false;

    // ---- clock ----
    /// The network clock: the server's seconds, estimated from round trips; local seconds before connecting.
    [[nodiscard]] double Time() const;
    /// The smoothed round-trip time to the server, in seconds.
    [[nodiscard]] double RoundTrip() const { return link.clock.RoundTrip(); }

    // ---- traffic ----
    /// What this client has sent and received since it was made, over every connection it has had.
    using Traffic = net::Traffic;
    [[nodiscard]] Traffic TrafficSoFar() const;

    // ---- callbacks ----
    /// Adds a listener; returns a handle for RemoveListener.
    int AddListener(RoomListener listener) { return listeners.Add(std::move(listener)); }
    /// Adds a listener that ends with `owner`.
    int AddListener(Component& owner, RoomListener listener) { return listeners.Add(owner, std::move(listener)); }
    void RemoveListener(int handle) { listeners.Remove(handle); }
    /// Builds the local copy of a networked object; by default the runtime clones the template. Return nullptr to
    /// create none.
    std::function<GameObject*(const NetObjectInfo& object)> onInstantiate;

    // ---- network views (NetworkView calls these) ----
    void RegisterView(NetworkView& view) { views.Register(view); }
    void UnregisterView(NetworkView& view) { views.Unregister(view); }
    /// The view of an identity: `sub` picks one of an object's several views (see Rpc).
    [[nodiscard]] NetworkView* FindView(int view, int sub = 0) const { return views.Find(view, sub); }
    /// The next sub-view number of the object being instantiated (each of its views takes one, in build order).
    [[nodiscard]] int TakeSubView() { return instantiatingViews++; }
    /// The object being instantiated while its template's hooks run, or nullptr.
    [[nodiscard]] const NetObjectInfo* Instantiating() const { return instantiating; }

    // ---- frame loop ----
    void Callbacks(Runtime&) override { Poll(); }
    void SceneSwitched(Runtime&) override;
    /// Adds "rooms" to the state dump: state, reconnecting, moving, server, actor, room, hosting, round trip and the
    /// traffic so far.
    void Dump(nlohmann::json& services) const override;

private:
    struct Incoming;  // the handlers of the dispatch table (room_client_dispatch.cpp)

    // connection (room_client.cpp)
    bool StartConnect();
    [[nodiscard]] bool CanHost() const;
    void OnConnectTimeout();
    void OnTransportDisconnect(uint32_t reason, bool wasUp);
    void OnReceived(std::string_view bytes);
    void Send(net::MsgType type, nlohmann::json body);
    void SendBytes(net::MsgType type, const std::vector<uint8_t>& bytes);
    void ReportTooLarge();
    void Ping();
    // Poll has nothing to send, read or time out: no link, move or watch under way.
    [[nodiscard]] bool NothingToService() const;
    /// What `disconnected` (or a failed move's `joinFailed`) says for a server's disconnect reason.
    [[nodiscard]] static std::string ReasonText(uint32_t reason);
    // reconnection (room_client_reconnect.cpp)
    void WatchLink();
    void StartAttempt();
    void OnLinkRebuilt();
    void FinishRebuild();
    void GiveUpRebuild(const std::string& reason);
    void EndConnection(const std::string& reason);
    void HoldOutgoing(net::MsgType type, std::vector<uint8_t> bytes);
    void SendHeldOutgoing();
    [[nodiscard]] bool ReplayedCall(std::string_view bytes, int sender);
    void SettleRejoin();
    // incoming (room_client_dispatch.cpp)
    void Dispatch(const net::Message& message);
    void OnJoined(const nlohmann::json& body);
    void OnPlayerLeft(int actor, bool dropped);
    void OnSceneLoad(int index);
    // requests (room_client_requests.cpp)
    bool RefuseRoomRequest(const std::string& name);
    void SendRoomRequest(net::MsgType type, nlohmann::json body);
    // following a redirect (room_client_redirect.cpp)
    void OnRedirect(const nlohmann::json& body);
    void ServiceMove();
    void OnMoveReceived(std::string_view bytes);
    void FinishMove();
    void FailMove(std::string reason);
    void AbandonMove(bool politely);
    // networked objects and calls (room_client_objects.cpp)
    void OnInstantiated(const NetObjectInfo& info);
    void OnDestroyed(int view);
    void OnRpc(RpcCall call);
    void Deliver(const RpcCall& call);
    void DeliverHeld();
    void SendFrameCalls();
    /// Sends the carried calls that must leave as plain ones (all waiting ones when `all`).
    void SendWaitingStateCalls(bool all);
    /// Runs the carried calls that are due (all of them when `all`: a reliable message follows them).
    void DeliverStateCalls(bool all);
    void DestroyLocalCopy(int view);
    void ResetRoom(bool destroyObjects);
    template <class F>
    void Notify(F&& call) {
        listeners.Notify(std::forward<F>(call));
    }

    Runtime* runtime;
    RoomClientOptions options;
    // The parts, each with its own state.
    net::RoomConnection link;
    net::LinkRebuild rebuild;
    std::unique_ptr<net::RoomMove> move;  // a Redirect being followed, or none
    net::RejoinReplay replay;
    RoomClientState state = RoomClientState::Disconnected;
    std::optional<std::string> roomLost;  // see RoomLostReason

    bool inLobby = false;
    bool lobbyBeforeRoom = false;    // in the lobby when the room was joined: the server puts it back there on leaving
    bool memberListPending = false;  // joined: the room's members are still arriving (until the marker's Pong)
    // The client clock a marker ping carries: the server answers requests in order, so its Pong comes after the
    // whole room state that the join sent (members, properties, objects, buffered calls).
    static constexpr double kMemberListMarker = -1.0;
    std::string nickname;
    RoomMirror room;
    std::optional<net::Message> roomRequest;  // the room request awaiting its answer (a Redirect repeats it)
    std::map<int, NetObjectInfo> objects;
    ViewDirectory views;
    std::map<int, std::weak_ptr<GameObject>> localCopies;
    int nextLocalView = 1;
    const NetObjectInfo* instantiating = nullptr;
    int instantiatingViews = 0;  // views of the object being instantiated so far
    net::FrameCallBatch frameCalls;
    net::StateCalls stateCalls;

    bool waitingForScene = false;  // a synced scene load is pending: hold room messages until it switches in
    std::deque<net::Message> held;
    RoomListeners listeners;
    std::vector<std::function<void()>> deferred;  // notifications of requests, delivered by the next Poll
};

}  // namespace rt
