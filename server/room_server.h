// The room server: an ENet host serving a lobby and rooms on one thread, and beside it (when given one) a stream
// host whose connections (WebSocket, for browsers) are peers like ENet's, in the same rooms, under the same checks and
// budgets.
//
// Handshake: an ENet connect whose data is the protocol version (over a stream: the subprotocol), then a Hello with
// the application identity within kHelloTimeoutSeconds. Everything a peer sends is checked by the protocol decoder;
// malformed input or a flood disconnects that peer with a reason code and leaves every other peer alone.
#pragma once

#include "platform/net/protocol/protocol.h"
#include "platform/net/protocol/rpc_wire.h"
#include "platform/net/wire/sealed_socket.h"
#include "server/directory.h"
#include "server/log_sink.h"
#include "server/room.h"
#include "server/server_figures.h"
#include "server/stream_host.h"
#include "server/token_bucket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetPacket;

namespace rooms {

/// The server's tick under load, in seconds: what arrives within a tick is handled together and the answers leave
/// together. A lightly loaded server answers each datagram as it arrives.
inline constexpr double kTickSeconds = 0.001;
/// Work one service does at most before it sends what it answered, in seconds.
inline constexpr double kServiceWorkSeconds = 0.004;
/// Services that may start at once on arrival in a burst, beyond the one a tick.
inline constexpr double kPromptBurst = 16.0;
/// How long an idle server waits for a datagram before it runs its timers (and ENet's), in seconds.
inline constexpr double kIdleWaitSeconds = 0.005;

/// Long before the server started: the first change of a listing is published at once.
inline constexpr double kLobbyNever = 1.0e9;

struct ServerOptions {
    std::string bindAddress;  ///< empty for every interface
    uint16_t port = 7777;
    /// Holds 1,000 players (500 duels) with room for handshakes; every slot costs each ENet service a little.
    size_t maxPeers = 1024;
    size_t maxPeersPerAddress = rt::net::kDefaultPeersPerAddress;  ///< connections from one IP address at once
    uint32_t peerTimeoutMs = 10000;  ///< a silent connection counts as dropped after this long
    double rejoinSeconds = rt::net::kRejoinWindowSeconds;
    /// In a fleet: above this share of maxPeers a new room goes to the least loaded server of the fleet.
    double redirectLoad = 0.75;
    /// Rooms this server holds at most; a full server of a fleet hands new rooms to the least loaded other one.
    size_t maxRooms = rt::net::kMaxRooms;
    /// In a fleet: "ws://HOST:PORT/" or "wss://HOST:PORT/" where browsers reach this server's stream host (a
    /// redirect of a peer that came over it carries this); empty: none.
    std::string advertiseWebSocket;
    LogSink log;  ///< diagnostic lines; none when empty
    /// The key pair clients see (and may pin); a fresh one for this run when none is given.
    std::optional<rt::net::wire::ServerKey> key;
};

/// What a player reads when a room cannot be made because the fleet's directory is unreachable.
inline constexpr const char* kDirectoryDownText = "The room directory is unreachable: no new room can be made just now";
/// How long a room request may wait for the fleet's directory before it is refused, in seconds.
inline constexpr double kDirectoryAnswerSeconds = 3.0;

class RoomServer {
public:
    /// Binds the port; throws std::runtime_error when it cannot. With a `directory` the server is one of a fleet:
    /// its lobby lists the fleet's rooms, names are claimed fleet-wide and requests for rooms elsewhere are
    /// redirected there. Without one it serves alone. With `streams` it also serves the connections of that host
    /// (WebSocket), on the same thread and in the same wait.
    explicit RoomServer(ServerOptions options, std::unique_ptr<Directory> directory = nullptr,
                        std::unique_ptr<StreamHost> streams = nullptr);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    /// Serves once, within about `maxWaitSeconds`: while the server is lightly loaded it waits for the first
    /// datagram and answers at once; under load it sleeps out the tick (kTickSeconds) and handles together what
    /// arrived. Then the timers run and every queued send goes out. Returns the number of events handled.
    int Serve(double maxWaitSeconds = kIdleWaitSeconds);
    /// Serves until `stop` becomes true, then disconnects every peer.
    void Run(const std::atomic<bool>& stop);
    /// Disconnects every peer and flushes the goodbyes.
    void Shutdown();

    /// Server clock: monotonic seconds since the server started.
    [[nodiscard]] double Now() const;
    [[nodiscard]] uint16_t Port() const { return options.port; }
    /// The TCP port of the stream host; 0 without one.
    [[nodiscard]] uint16_t StreamPort() const { return streams ? streams->Port() : 0; }
    /// The public key clients see in the handshake.
    [[nodiscard]] const rt::net::wire::PublicKey& PublicKey() const { return options.key->publicKey; }
    [[nodiscard]] size_t RoomCount() const { return rooms.size(); }
    /// Connections past their hello, and those of them in the lobby.
    [[nodiscard]] size_t PeerCount() const { return Load(); }
    [[nodiscard]] size_t LobbyCount() const;
    /// Traffic and kicks since the start.
    [[nodiscard]] const ServerFigures& Figures() const { return figures; }

    /// Stops taking new rooms and members (rejoins are still taken) and tells the fleet at once; running matches
    /// go on.
    void Drain();
    /// True once a draining server holds no room: it may stop.
    [[nodiscard]] bool Drained() const { return draining && rooms.empty(); }

private:
    // A connection: an ENet peer, or a session of the stream host (`stream` set, `peer` null).
    struct Peer {
        uint64_t link = 0;
        _ENetPeer* peer = nullptr;
        uint64_t stream = 0;
        bool ready = false;    // hello accepted
        bool closing = false;  // disconnected by the server; ignore what it still sends
        double connectedAt = 0.0;
        uint32_t address = 0;  // the peer's IPv4 address as ENet holds it
        uint16_t port = 0;
        std::string nickname;
        bool inLobby = false;
        bool lobbyBeforeRoom = false;  // was in the lobby when it entered its room: back there when it leaves
        std::string room;              // empty when in no room
        Room* inRoom = nullptr;        // the room named by `room`, so messages need no look-up by name
        int actor = 0;
        TokenBucket requests{rt::net::kMessagesPerSecond, rt::net::kMessageBurst};
        TokenBucket syncs{rt::net::kSyncsPerSecond, rt::net::kSyncBurst};
        TokenBucket frameCalls{rt::net::kFrameCallsPerSecond, rt::net::kFrameCallBurst};
        TokenBucket pings{rt::net::kPingsPerSecond, rt::net::kPingBurst};
        // One token for each call of another member relayed to this peer: its game's answers to them (a hit of a
        // shot it was sent, say) are spent from here once its own budget is gone, so another member's calls can
        // never make it look like a flood. Bounded, so two peers answering each other cannot grow without end.
        TokenBucket answers{0.0, rt::net::kMessagesPerSecond, false};
        // The bytes the server sends in answer to its requests (see kCostBytesPerSecond).
        TokenBucket cost{rt::net::kCostBytesPerSecond, rt::net::kCostBurstBytes};
    };

    void WaitForDatagram(double until) const;
    int HandleArrivals();
    void Dispatch(const _ENetEvent& event);
    void OnConnect(_ENetPeer* peer, uint32_t data);
    /// Why a new connection of protocol `version` from `address` is refused at the door; nothing when it is taken.
    [[nodiscard]] std::optional<rt::net::DisconnectReason> DoorRefusal(uint32_t version, uint32_t address);
    Peer& AddPeer(uint32_t address, uint16_t port);
    void OnReceive(Peer& peer, std::string_view bytes, uint8_t channel);
    void OnDisconnect(_ENetPeer* peer, uint32_t data);
    /// The connection of `peer` is gone and so is `peer`; `data` is what ENet's disconnect data says (kGoodbye: on
    /// purpose).
    void Gone(Peer& peer, uint32_t data);
    // The stream host's connections (room_server_streams.cpp).
    void HandleStreamEvents(int& handled, double deadline);
    void OnStreamOpen(const StreamEvent& event);
    Peer* StreamPeer(uint64_t session);
    // What a peer's transport does: ENet's or the stream host's.
    void Transmit(Peer& peer, uint8_t channel, _ENetPacket* packet);
    /// Disconnects after what is queued for the peer (`now`: dropping it).
    void Disconnect(Peer& peer, rt::net::DisconnectReason reason, bool now = false);
    [[nodiscard]] std::string AddressText(const Peer& peer) const;
    void Handle(Peer& peer, const rt::net::Message& message);
    /// Handles a request and charges the peer and its address for the bytes sent to it in answer; disconnects the
    /// peer once either budget is spent.
    void HandleCharged(Peer& peer, const rt::net::Message& message);
    /// The cost budget of an IP address (made when first needed).
    TokenBucket& AddressCost(uint32_t address);
    /// Gives memory that bursts left free back to the system, now and then.
    void TrimMemory(double now);
    // `decoded` is the message as the general decoder read it, or null when it was read in place.
    void RelaySync(Peer& peer, int view, std::string_view bytes, const rt::net::Message* decoded);
    void RelayCall(Peer& peer, const rt::net::RpcWire& call);
    void RelayFrameCall(Peer& peer, int view, std::string_view bytes, const rt::net::Message* decoded);
    void SendRelayed(const std::vector<uint8_t>& bytes, uint8_t channel);
    // `answerable` gives each receiver a token for its answers (a relayed call).
    void SendBytes(std::span<const uint64_t> links, const std::vector<uint8_t>& bytes, uint8_t channel,
                   bool answerable = false);
    // Sends wait until the end of the pass and then go to ENet in the order they were made: ENet sends what is
    // queued for every peer each time it is serviced, and a pass services it up to nine times while reading. A
    // send is counted (figures, the cost of the request being handled) when it is held. Returns the receiver, or
    // null when it is gone or closing.
    Peer* Hold(uint64_t link, uint8_t channel, _ENetPacket* packet);
    void ReleaseHeld();
    /// Takes a token for a plain call of `peer`: from its own budget, else from what others' calls gave it.
    [[nodiscard]] bool TakeCallToken(Peer& peer);
    /// Gives the members that a buffered call of `caller` on `view` reached a token each for their answers.
    void CreditAnswers(Room& room, int caller, int view);
    void HandleCreate(Peer& peer, const rt::net::Message& message);
    void HandleJoin(Peer& peer, const rt::net::Message& message);
    void CreateHere(Peer& peer, const rt::net::Message& message);
    void JoinHere(Peer& peer, Room& room);
    // the fleet (room_server_fleet.cpp)
    struct Waiting {
        uint64_t ticket = 0;  // tells a late answer from the current one
        double deadline = 0.0;
        rt::net::MsgType about = rt::net::MsgType::JoinRoom;
    };
    void FleetCreate(Peer& peer, const rt::net::Message& message);
    void FleetJoin(Peer& peer, const rt::net::Message& message, const std::string& server);
    void AdmitSeat(Peer& peer, const rt::net::Message& message);
    void RefuseClaim(Peer& peer, const std::string& name, const DirectoryResult& result);
    /// Marks the peer as waiting for the directory; returns the ticket its answer must carry.
    uint64_t Wait(Peer& peer, rt::net::MsgType about);
    /// The waiting peer of `link` when `ticket` is still its wait, else nullptr; ends the wait.
    Peer* Answered(uint64_t link, uint64_t ticket);
    void ExpireWaits(double now);
    void Redirect(Peer& peer, const std::string& room, const std::string& server, const std::string& seat);
    /// The least loaded other server that `peer` can reach (a browser: one with a WebSocket).
    [[nodiscard]] const FleetServer* LeastLoadedElsewhere(const Peer& peer) const;
    [[nodiscard]] bool ServesWebSocket(const std::string& server) const;
    /// Peers past their hello: the load the fleet is told.
    [[nodiscard]] size_t Load() const;
    [[nodiscard]] bool OverLoad() const;
    void TakeInFleet();
    void ReportToFleet(bool now);
    /// The listing the lobby shows for `name`: this server's room, else the fleet's; nothing when not listed.
    [[nodiscard]] std::optional<RoomListing> ListingOf(const std::string& name) const;
    void HandleRejoin(Peer& peer, const rt::net::Message& message);
    void EnterRoom(Peer& peer, Room& room, int actor);
    /// Takes the peer out of its room; `onPurpose` false when the server removes it (the others hear a drop).
    void LeaveRoom(Peer& peer, bool tellLeaver, bool onPurpose = true);
    void Kick(Peer& peer, rt::net::DisconnectReason reason, std::string_view why);
    /// Disconnects a peer whose requests cost too much at once, dropping what is queued for it, and forgets it.
    void CutOff(Peer& peer);
    void Tick();
    void SendTo(Peer& peer, rt::net::MsgType type, nlohmann::json body);
    void SendLinks(std::span<const uint64_t> links, const rt::net::Message& message);
    void SendError(Peer& peer, rt::net::ErrorCode code, rt::net::MsgType about);
    void SendJoinFailed(Peer& peer, rt::net::ErrorCode code, std::string text);
    void SendRoomList(Peer& peer);
    void PublishRoomChanges();
    void RemoveRoomIfEmpty(const std::string& name);
    void ForgetRoom(const std::string& name);
    Room* FindRoom(const std::string& name);
    [[nodiscard]] std::string NewSecret();
    void Say(std::string_view line, LogPriority priority = LogPriority::Info) const;

    ServerOptions options;
    _ENetHost* host = nullptr;
    std::unique_ptr<StreamHost> streams;       // null: ENet only
    std::map<uint64_t, uint64_t> streamLinks;  // the link of each stream session that is a peer
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::unordered_map<uint64_t, Peer> peers;  // by link token (each datagram looks its peer up)
    uint64_t nextLink = 1;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;
    std::set<std::string> dirtyRooms;                   // listings to publish to the lobby
    std::map<std::string, RoomListing> publishedRooms;  // what the lobby was last told (listed rooms)
    std::map<std::string, RoomListing> shownEarly;      // listings in a full list sent before they were published
    double lastPublish = -kLobbyNever;                  // when changed listings last went to the lobby
    std::random_device entropy;
    double lastTick = 0.0;
    // One service per tick is what batching costs anyway (each is a pass over every peer), so services that start
    // at once on arrival are allowed at that rate, with a little burst; beyond it the server works in ticks.
    TokenBucket promptServices{1.0 / kTickSeconds, kPromptBurst};
    double lastService = 0.0;
    bool backlog = false;                  // the last service left events waiting inside ENet
    std::vector<uint64_t> relayReceivers;  // reused for every relayed state and call
    struct HeldSend {
        uint64_t link;
        uint8_t channel;
        _ENetPacket* packet;  // one reference held for this send
    };
    std::vector<HeldSend> held;  // sends of this pass, for ReleaseHeld
    // Cost accounting: while a request is handled, the bytes sent to its peer are added up here.
    uint64_t chargedLink = 0;
    size_t chargedBytes = 0;
    std::map<uint32_t, TokenBucket> addressCosts;            // by IPv4 address; pruned once full again
    std::map<uint32_t, size_t> roomsOfAddress;               // rooms that connections from an address made, still there
    std::map<std::string, uint32_t, std::less<>> roomMaker;  // the address each room was made from
    double lastTrim = 0.0;
    ServerFigures figures;

    // The fleet: absent when this server serves alone.
    std::unique_ptr<Directory> directory;
    bool draining = false;
    std::map<uint64_t, Waiting> waiting;  // peers whose room request waits for the directory, by link
    uint64_t nextTicket = 1;
    uint64_t fleetRevision = 0;
    struct FleetRoom {
        RoomListing listing;
        std::string server;  // the id of the server that holds it
    };
    std::map<std::string, FleetRoom, std::less<>> fleetRooms;  // rooms held elsewhere that take members
    bool reportDue = true;
    double lastReport = -kLobbyNever;
    ServerReport lastReported;
};

}  // namespace rooms
