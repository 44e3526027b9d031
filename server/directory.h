// A room directory shared by a fleet of room servers: which servers there are (address, load, capacity, draining),
// the rooms each holds, fleet-wide room name claims and seat reservations for players sent from one server to
// another.
//
// The room server calls it on its own thread and never waits on it: requests are answered by callbacks that run
// inside Poll, on that thread. A server with no directory is a fleet of one (RoomServer's default).
#pragma once

#include "server/room.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rooms {

/// One server of the fleet as the directory last heard of it.
struct FleetServer {
    std::string id;
    std::string address;  ///< "host:port" where players reach it
    size_t load = 0;      ///< connected players
    size_t capacity = 0;  ///< most connections it takes
    bool draining = false;
    std::vector<RoomListing> rooms;  ///< every room it holds, listed or not
    std::string key;        ///< its public key as 64 hex digits, which a redirect there carries; empty: not told
    std::string websocket;  ///< "ws://host:port/" or "wss://host:port/" for browsers; empty: none
    friend bool operator==(const FleetServer&, const FleetServer&) = default;
};

/// What this server tells the fleet about itself (its id and address are the directory's settings).
struct ServerReport {
    size_t load = 0;
    size_t capacity = 0;
    bool draining = false;
    std::vector<RoomListing> rooms;  ///< every room it holds: their names stay claimed while reported
    std::string key;                 ///< its public key as 64 hex digits (what its clients must see in the handshake)
    std::string websocket;           ///< where browsers reach it (FleetServer::websocket)
    friend bool operator==(const ServerReport&, const ServerReport&) = default;
};

/// A seat held on a server for a player redirected there.
struct Seat {
    enum class Kind { Join, Create };
    Kind kind = Kind::Join;
    std::string room;
    std::string nickname;
    std::string server;  ///< the id of the server that admits it
    friend bool operator==(const Seat&, const Seat&) = default;
};

/// The outcome of a request: empty `error` when it succeeded, else a sentence a player may read.
struct DirectoryResult {
    std::string error;
    bool unreachable = false;  ///< failed because the directory could not be reached (else: refused, e.g. taken)
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

class Directory {
public:
    virtual ~Directory() = default;

    /// This server's id in the fleet.
    [[nodiscard]] virtual const std::string& ServerId() const = 0;
    /// True while the directory is reachable and this server is registered in it. While false the fleet is
    /// empty, no claim or seat can be made, and reports wait to be registered once it is back.
    [[nodiscard]] virtual bool Available() const = 0;
    /// How long the directory's last heartbeat took to be answered, in seconds (0 before the first).
    [[nodiscard]] virtual double LatencySeconds() const { return 0.0; }

    /// Runs the callbacks of finished requests and takes in the fleet's changes. Called on every service.
    virtual void Poll(double now) = 0;
    /// The other servers of the fleet that are alive, by id; draining ones included (they route nothing).
    [[nodiscard]] virtual const std::vector<FleetServer>& Fleet() const = 0;
    /// Changes whenever Fleet() changes.
    [[nodiscard]] virtual uint64_t FleetRevision() const = 0;

    /// Tells the fleet this server's state (the directory keeps the latest, publishes it coalesced and renews
    /// it with its heartbeat). A report with `draining` is published at once.
    virtual void Report(ServerReport report) = 0;

    /// Claims `room` fleet-wide for the server `serverId` (this one or another); fails when another server holds
    /// the name or the directory is unreachable. A claim for this server lasts while its reports name the room;
    /// one for another server lasts kSeatSeconds unless that server takes it over by admitting the seat.
    virtual void Claim(const std::string& room, const std::string& serverId,
                       std::function<void(DirectoryResult)> done) = 0;
    /// Gives up this server's claim of `room` (a room that ended). Fire and forget.
    virtual void Release(const std::string& room) = 0;

    /// Holds `seat` for kSeatSeconds under a fresh random token; `done` gets the token, or an error.
    virtual void HoldSeat(const Seat& seat, std::function<void(DirectoryResult, std::string token)> done) = 0;
    /// Takes the seat of `token` once (a second take finds nothing) when it is the `expected` one (room, kind,
    /// nickname and this server); a seat asked for with anything else stays held for its player. For a Create seat
    /// it also renews the room's claim for this server. `done` gets the seat, or nothing when it is unknown, used,
    /// expired or not the expected one.
    virtual void TakeSeat(const std::string& token, const Seat& expected,
                          std::function<void(std::optional<Seat>)> done) = 0;
};

}  // namespace rooms
