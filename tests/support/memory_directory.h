// A room directory held in memory, shared by several room servers of one test process: the fleet's logic without a
// Redis. The board can be made unreachable and a server can vanish from it, as a crash would.
#pragma once

#include "server/directory.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace rooms::testing {

/// What every MemoryDirectory of a fleet shares.
class MemoryBoard {
public:
    /// Cuts every server off the board (true) or lets them back.
    void SetReachable(bool reachable);
    /// Drops a server and its claims, as its entries expiring would.
    void Vanish(const std::string& id);
    /// The server that holds `room`'s claim; empty when none.
    [[nodiscard]] std::string ClaimOf(const std::string& room) const;
    /// How long a seat is held, in seconds.
    void HoldSeatsFor(double seconds);

private:
    friend class MemoryDirectory;
    struct HeldSeat {
        Seat seat;
        std::chrono::steady_clock::time_point until;
    };
    mutable std::mutex mutex;
    bool reachable = true;
    std::map<std::string, FleetServer> servers;
    std::map<std::string, std::string> claims;  // room name → server id
    std::map<std::string, HeldSeat> seats;      // token → seat
    double seatSeconds = rt::net::kSeatSeconds;
    uint64_t nextToken = 1;
};

class MemoryDirectory : public Directory {
public:
    MemoryDirectory(std::shared_ptr<MemoryBoard> board, std::string id, std::string address);

    [[nodiscard]] const std::string& ServerId() const override { return id; }
    [[nodiscard]] bool Available() const override;
    void Poll(double now) override;
    [[nodiscard]] const std::vector<FleetServer>& Fleet() const override { return fleet; }
    [[nodiscard]] uint64_t FleetRevision() const override { return revision; }
    void Report(ServerReport report) override;
    void Claim(const std::string& room, const std::string& serverId,
               std::function<void(DirectoryResult)> done) override;
    void Release(const std::string& room) override;
    void HoldSeat(const Seat& seat, std::function<void(DirectoryResult, std::string token)> done) override;
    void TakeSeat(const std::string& token, const Seat& expected,
                  std::function<void(std::optional<Seat>)> done) override;

private:
    std::shared_ptr<MemoryBoard> board;
    std::string id;
    std::string address;
    std::vector<FleetServer> fleet;
    uint64_t revision = 0;
    std::deque<std::function<void()>> answers;  // run by the next Poll, as a real directory's would be
};

}  // namespace rooms::testing
