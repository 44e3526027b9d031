// The lobby side of a load run: on each server a few pairs of clients make listed rooms, fill them and leave them
// again (so that the lobby's list keeps changing), and a few lobby-only clients count the room lists they receive.
//
// Every client here is polled by the thread that owns this object.
#pragma once

#include "platform/net/room_client.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

struct LobbySettings {
    int watchers = 4;             ///< lobby-only clients, dealt out over the servers in turn
    int churnPairs = 8;           ///< per server: pairs that make, fill and leave a listed room, over and over
    double churnPerSecond = 2.0;  ///< per server: rooms made (and later left) a second, over all its pairs
    std::string bindAddress = "127.0.0.254";  ///< every client here sends from it
};

/// What one lobby-only client received while measured.
struct WatcherFigures {
    int server = 0;                  ///< index of the server it is connected to
    double listsPerSecond = 0.0;     ///< RoomList messages
    double listingsPerSecond = 0.0;  ///< room entries in them
    double bytesPerSecond = 0.0;     ///< everything it received (ENet's headers included; IP and UDP not)
    size_t roomsListed = 0;          ///< rooms on its list at the end
};

class LobbyLoad {
public:
    /// Makes the clients; `servers` holds each server's "host:port".
    LobbyLoad(const LobbySettings& settings, const std::vector<std::string>& servers);
    ~LobbyLoad();
    LobbyLoad(const LobbyLoad&) = delete;
    LobbyLoad& operator=(const LobbyLoad&) = delete;

    /// Connects every client and has the watchers join the lobby; throws std::runtime_error after `seconds`.
    void Connect(double seconds);
    /// Polls every client and moves each pair on when due; `now` in steady seconds.
    void Poll(double now);
    /// Starts the pairs' cycles and the watchers' counts at `now`.
    void StartMeasuring(double now);
    /// Ends the counts at `now`.
    void StopMeasuring(double now);

    /// Per watcher, over the measured time.
    [[nodiscard]] std::vector<WatcherFigures> Watchers() const;
    /// Rooms that were made and filled.
    [[nodiscard]] long FilledRooms() const;
    /// Cycles whose room did not fill in time, and requests the servers refused.
    [[nodiscard]] long Shortfalls() const;

private:
    struct Watcher;
    struct Pair;
    void Step(Pair& pair, double now) const;

    LobbySettings settings;
    std::vector<std::unique_ptr<Watcher>> watchers;
    std::vector<std::unique_ptr<Pair>> pairs;
    double measuredFrom = 0.0;
    double measuredUntil = 0.0;
    bool measuring = false;
};

}  // namespace bench
