// The room service's client: lobby, rooms, members, properties, networked objects, remote calls, synced scene
// loads and the network clock. Non-blocking: requests are sent at once, and every answer and event is delivered
// by Poll(), which the frame loop calls in its callbacks phase.
//
// Connecting to a loopback address where nothing answers starts an embedded room server on that port (see
// Connect), so two windows on one machine can play without any set-up.
#pragma once

#include "platform/core/system.h"
#include "platform/net/network_clock.h"
#include "platform/net/protocol.h"
#include "platform/net/room_types.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rt {

class Component;
class GameObject;
class NetworkView;
class Runtime;
namespace net {
class EmbeddedServer;
}

struct RoomClientOptions {
    double connectTimeout = 3.0;        ///< seconds before a connection attempt fails
    double loopbackProbeTimeout = 0.5;  ///< seconds to wait on loopback before hosting an embedded server
    bool hostWhenNobodyAnswers = true;  ///< start an embedded server on a silent loopback port
    std::string templateFolder = "NetworkTemplates/";  ///< remote members may only instantiate templates here
};

class RoomClient : public System {
public:
    /// `runtime` (optional) lets the client clone networked templates and follow synced scene loads.
    explicit RoomClient(Runtime* runtime = nullptr, RoomClientOptions options = {});
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- connection ----
    /// Starts connecting to "host:port"; false when the address is malformed. `connected` or `disconnected`
    /// follows. On a loopback address where nothing answers, an embedded room server is started there and used;
    /// if the port is taken by something that is not a room server, `disconnected` reports it.
    bool Connect(const std::string& address, const std::string& appVersion);
    /// Connects to the build's configured address ($RUNFIRE_ROOMS, default 127.0.0.1:7777).
    bool ConnectUsingSettings(const std::string& appVersion);
    /// Leaves the room and disconnects politely; `leftRoom` and `disconnected` follow in the next Poll.
    void Disconnect();
    /// Abandons the connection without a goodbye, as a crash or a lost network would (the server keeps the
    /// member's place for the rejoin window).
    void DropWithoutGoodbye();
    /// Connects again and takes back the member's place in its room.
    bool Rejoin(const RejoinTicket& ticket);
    /// What a rejoin needs; actor 0 when not in a room.
    [[nodiscard]] RejoinTicket Ticket() const;
    [[nodiscard]] RoomClientState State() const { return state; }
    [[nodiscard]] bool IsConnected() const { return state >= RoomClientState::Connected; }
    [[nodiscard]] bool InRoom() const { return state == RoomClientState::InRoom; }
    /// True when this client started the embedded room server it uses.
    [[nodiscard]] bool IsHosting() const { return embedded != nullptr; }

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
    /// Poll.
    void CreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRoom(const std::string& name);
    /// Why a room request with this name would not be sent; empty when it would.
    [[nodiscard]] std::string RoomRequestRefusal(const std::string& name) const;
    void LeaveRoom();
    [[nodiscard]] const std::string& RoomName() const { return roomName; }
    [[nodiscard]] const RoomOptions& CurrentRoomOptions() const { return roomOptions; }
    /// Changes the room's listed / open flags (master client only).
    void SetRoomListed(bool listed);
    void SetRoomOpen(bool open);

    // ---- members ----
    void SetNickname(const std::string& nickname);
    [[nodiscard]] const std::string& Nickname() const { return nickname; }
    /// The local member's actor number; 0 outside a room.
    [[nodiscard]] int LocalActor() const { return localActor; }
    [[nodiscard]] int MasterActor() const { return masterActor; }
    [[nodiscard]] bool IsMasterClient() const { return InRoom() && masterActor == localActor; }
    /// The room's members by ascending actor number (the local one included).
    [[nodiscard]] const std::vector<RoomMember>& Members() const { return members; }
    /// A member by actor number, or nullptr.
    [[nodiscard]] const RoomMember* Member(int actor) const;

    // ---- properties ----
    /// Sets entries of the local member's properties.
    void SetPlayerProperties(const net::Properties& changed);
    /// A member's property, or nothing.
    [[nodiscard]] std::optional<net::NetValue> PlayerProperty(int actor, const std::string& key) const;
    /// Sets the local member's room score.
    void SetScore(int value);
    /// Adds to any member's room score.
    void AddScore(int actor, int delta);
    /// A member's room score; 0 when unset or unknown.
    [[nodiscard]] int Score(int actor) const;
    /// Sets room properties (master client only; others are refused).
    void SetRoomProperties(const net::Properties& changed);
    [[nodiscard]] const net::Properties& RoomProperties() const { return roomProperties; }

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
    /// kMaxSubViews - 1; on the wire the name carries it as "sub|name".
    void Rpc(int view, const std::string& name, const net::NetValues& args, bool buffered, bool echo = false,
             int sub = 0);
    /// How many network views one networked object may carry.
    static constexpr int kMaxSubViews = 16;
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
    [[nodiscard]] double RoundTrip() const { return clock.RoundTrip(); }

    // ---- traffic ----
    /// What this client's ENet host has sent and received since it was made, over every connection it has had:
    /// UDP payload bytes (ENet's headers included, IP and UDP headers not) and datagrams.
    struct Traffic {
        uint64_t bytesSent = 0;
        uint64_t bytesReceived = 0;
        uint64_t datagramsSent = 0;
        uint64_t datagramsReceived = 0;
    };
    [[nodiscard]] Traffic TrafficSoFar() const;

    // ---- callbacks ----
    /// Adds a listener; returns a handle for RemoveListener.
    int AddListener(RoomListener listener);
    /// Adds a listener that ends with `owner`.
    int AddListener(Component& owner, RoomListener listener);
    void RemoveListener(int handle);
    /// Builds the local copy of a networked object; by default the runtime clones the template. Return nullptr to
    /// create none.
    std::function<GameObject*(const NetObjectInfo& object)> onInstantiate;

    // ---- network views (NetworkView calls these) ----
    void RegisterView(NetworkView& view);
    void UnregisterView(NetworkView& view);
    /// The view of an identity: `sub` picks one of an object's several views (see Rpc).
    [[nodiscard]] NetworkView* FindView(int view, int sub = 0) const;
    /// The next sub-view number of the object being instantiated (each of its views takes one, in build order).
    [[nodiscard]] int TakeSubView() { return instantiatingViews++; }
    /// The object being instantiated while its template's hooks run, or nullptr.
    [[nodiscard]] const NetObjectInfo* Instantiating() const { return instantiating; }

    // ---- frame loop ----
    void Callbacks(Runtime&) override { Poll(); }
    void SceneSwitched(Runtime&) override;
    /// Adds "rooms" to the state dump: state, actor, room, hosting, round trip and the traffic so far.
    void Dump(nlohmann::json& services) const override;

private:
    struct Listener {
        int handle = 0;
        std::shared_ptr<RoomListener> callbacks;  // shared: a callback may remove its own listener while it runs
        std::weak_ptr<Component> owner;
        bool owned = false;
    };

    bool StartConnect();
    bool RefuseRoomRequest(const std::string& name);
    void OpenHost();
    void CloseHost();
    void Send(net::MsgType type, nlohmann::json body);
    void SendBytes(net::MsgType type, const std::vector<uint8_t>& bytes);
    void OnConnectTimeout();
    void OnTransportDisconnect(uint32_t reason);
    void Dispatch(const net::Message& message);
    void OnJoined(const nlohmann::json& body);
    void OnPlayerEntered(const nlohmann::json& body);
    void OnPlayerLeft(int actor);
    void OnProperties(const nlohmann::json& body);
    void OnRoomProperties(const nlohmann::json& body);
    void OnInstantiated(const NetObjectInfo& info);
    void OnDestroyed(int view);
    void OnRpc(RpcCall call);
    void OnSync(const nlohmann::json& body);
    void OnSceneLoad(int index);
    void ResetRoom(bool destroyObjects);
    void DestroyLocalCopy(int view);
    void Deliver(const RpcCall& call);
    void DeliverUnrouted();
    RoomMember& MemberEntry(int actor);
    void Ping();
    template <class F>
    void Notify(F&& call);

    Runtime* runtime;
    RoomClientOptions options;
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    std::unique_ptr<net::EmbeddedServer> embedded;
    RoomClientState state = RoomClientState::Disconnected;
    std::string address;
    std::string appVersion;
    double connectDeadline = 0.0;
    int connectAttempt = 0;
    bool transportUp = false;  // the ENet connection is established (hello sent)
    std::optional<RejoinTicket> pendingRejoin;
    net::NetworkClock clock;
    Traffic closedHostsTraffic;  // counted by hosts already destroyed
    double nextPing = 0.0;
    int pingsSent = 0;
    std::set<double> pingsInFlight;  // send times of unanswered pings

    bool inLobby = false;
    std::map<std::string, RoomListing> rooms;
    std::string nickname;
    std::string roomName;
    RoomOptions roomOptions;
    int localActor = 0;
    int masterActor = 0;
    std::string secret;
    std::vector<RoomMember> members;
    net::Properties roomProperties;
    std::map<int, NetObjectInfo> objects;
    std::map<int, std::vector<std::weak_ptr<Component>>> views;  // by identity, then sub-view
    std::map<int, std::weak_ptr<GameObject>> localCopies;
    std::deque<RpcCall> unrouted;  // calls for views that do not exist yet
    bool viewsAdded = false;       // a view registered since the unrouted calls were last looked at
    int nextLocalView = 1;
    const NetObjectInfo* instantiating = nullptr;
    int instantiatingViews = 0;  // views of the object being instantiated so far

    bool waitingForScene = false;  // a synced scene load is pending: hold room messages until it switches in
    std::deque<net::Message> held;
    std::vector<Listener> listeners;
    int nextListener = 1;
    std::vector<std::function<void()>> deferred;  // notifications of requests, delivered by the next Poll
};

}  // namespace rt
