/*
 * Room servers in one process share a board of servers, room claims and held seats, and each works
 * on it through its own directory object. Operations touch the board at once under its mutex, but
 * those with a callback only queue the answer, which that directory's next Poll delivers. Poll
 * also refreshes the directory's private copy of the other servers. A server appears on the board
 * with its first Report. The answer queue and the fleet copy are not locked, so one directory must
 * not be used from two threads at once.
 */
#include "memory_directory.h"

#include <cstdio>

namespace rooms::testing {

namespace {

const char* const kUnreachable = "The room directory is unreachable: no new room can be made just now";

}  // namespace

void MemoryBoard::SetReachable(bool value) {
    const std::lock_guard lock(mutex);
    reachable = value;
}

// Removes the server and every claim it holds, but leaves held seats alone. The server's next
// Report puts it back.
void MemoryBoard::Vanish(const std::string& id) {
    const std::lock_guard lock(mutex);
    servers.erase(id);
    std::erase_if(claims, [&](const auto& claim) { return claim.second == id; });
}

std::string MemoryBoard::ClaimOf(const std::string& room) const {
    const std::lock_guard lock(mutex);
    const auto it = claims.find(room);
    return it == claims.end() ? std::string() : it->second;
}

void MemoryBoard::HoldSeatsFor(double seconds) {
    const std::lock_guard lock(mutex);
    seatSeconds = seconds;
}

MemoryDirectory::MemoryDirectory(std::shared_ptr<MemoryBoard> shared, std::string serverId, std::string advertised)
    : board(std::move(shared)), id(std::move(serverId)), address(std::move(advertised)) {}

bool MemoryDirectory::Available() const {
    const std::lock_guard lock(board->mutex);
    // Being reachable is not enough: the server must also have reported, and not have vanished
    // since.
    return board->reachable && board->servers.contains(id);
}

void MemoryDirectory::Poll(double) {
    std::vector<FleetServer> now;
    {
        const std::lock_guard lock(board->mutex);
        // While the board is unreachable `now` stays empty, so the fleet seen by this server
        // empties too.
        if (board->reachable) {
            for (const auto& [serverId, server] : board->servers)
                if (serverId != id) now.push_back(server);
        }
    }
    // The revision moves only when the list really differs, so callers can compare numbers instead
    // of lists.
    if (now != fleet) {
        fleet = std::move(now);
        ++revision;
    }
    // Callbacks run without the board's mutex, because they may call back into the directory and
    // the mutex is not recursive. Each is taken off the queue before it runs; one that queues
    // another answer has it delivered in this same Poll.
    while (!answers.empty()) {
        auto answer = std::move(answers.front());
        answers.pop_front();
        answer();
    }
}

void MemoryDirectory::Report(ServerReport report) {
    const std::lock_guard lock(board->mutex);
    if (!board->reachable) return;
    // A reported room is claimed only if nobody holds it; another server's claim stays. This loop
    // must precede the move of report.rooms below.
    for (const RoomListing& room : report.rooms)
        board->claims.try_emplace(room.name, id);
    board->servers[id] = FleetServer{id,
                                     address,
                                     report.load,
                                     report.capacity,
                                     report.draining,
                                     std::move(report.rooms),
                                     std::move(report.key),
                                     report.websocket};
}

void MemoryDirectory::Claim(const std::string& room, const std::string& serverId,
                            std::function<void(DirectoryResult)> done) {
    DirectoryResult result;
    {
        const std::lock_guard lock(board->mutex);
        if (!board->reachable) {
            result = {kUnreachable, true};
        } else if (!board->claims.try_emplace(room, serverId).second) {
            result.error = "taken";
        }
    }
    answers.push_back([done = std::move(done), result] { done(result); });
}

void MemoryDirectory::Release(const std::string& room) {
    const std::lock_guard lock(board->mutex);
    // A server can give up only its own claim; releasing a room held by another changes nothing.
    if (const auto it = board->claims.find(room); it != board->claims.end() && it->second == id)
        board->claims.erase(it);
}

void MemoryDirectory::HoldSeat(const Seat& seat, std::function<void(DirectoryResult, std::string)> done) {
    DirectoryResult result;
    std::string token;
    {
        const std::lock_guard lock(board->mutex);
        if (!board->reachable) {
            result = {kUnreachable, true};
        } else {
            // Room for 32 hexadecimal digits and the terminating zero. The first token is 31 zeros
            // and a 1, and the counter on the shared board keeps tokens distinct across servers.
            char text[33];
            std::snprintf(text, sizeof text, "%032llx", static_cast<unsigned long long>(board->nextToken++));
            token = text;
            board->seats[token] = {seat, std::chrono::steady_clock::now() +
                                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(board->seatSeconds))};
        }
    }
    answers.push_back([done = std::move(done), result, token] { done(result, token); });
}

void MemoryDirectory::TakeSeat(const std::string& token, const Seat& expected,
                               std::function<void(std::optional<Seat>)> done) {
    std::optional<Seat> seat;
    {
        const std::lock_guard lock(board->mutex);
        const auto it = board->seats.find(token);
        // A token presented with a different seat fails without using the seat up. A matching one
        // is erased even if its time has run out, so a token works at most once.
        if (board->reachable && it != board->seats.end() && it->second.seat == expected) {
            if (it->second.until > std::chrono::steady_clock::now()) seat = it->second.seat;
            board->seats.erase(it);
        }
        // Assignment replaces any earlier claim, so a room being created belongs to the server
        // where the seat is taken.
        if (seat && seat->kind == Seat::Kind::Create) board->claims[seat->room] = id;
    }
    answers.push_back([done = std::move(done), seat] { done(seat); });
}

}  // namespace rooms::testing
