// Room clients of the game in a fleet's lobbies and rooms, for tests: a client in a server's lobby or room, and
// waiting (bounded) until a lobby lists a room or no longer does.
#pragma once

#include "recorder.h"

#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {

/// True when the lobby's list holds `room` (with `members` members, unless negative).
inline bool Lists(const Recorder& lobby, const std::string& room, int members = -1) {
    for (const rt::RoomListing& listing : lobby.client.Rooms())
        if (listing.name == room && (members < 0 || listing.memberCount == members)) return true;
    return false;
}

/// Polls the lobby (and `others`) until it lists `room` (with `members` members, unless negative) or, with `listed`
/// false, no longer does; at most `seconds`.
inline bool WaitListing(Recorder& lobby, const std::string& room, bool listed = true, double seconds = 3.0,
                        const std::vector<Recorder*>& others = {}, int members = -1) {
    return launch::PumpUntil(
        [&] {
            lobby.client.Poll();
            for (Recorder* other : others)
                other->client.Poll();
        },
        [&] { return Lists(lobby, room, members) == listed; }, seconds);
}

/// A client named `nick` connected to `address` and in its lobby; nullptr when it cannot connect.
inline std::unique_ptr<Recorder> InLobby(const std::string& nick, const std::string& address) {
    auto recorder = std::make_unique<Recorder>(nick);
    if (!recorder->Connect(address)) return nullptr;
    recorder->client.JoinLobby();
    return recorder;
}

/// A client named `nick` connected to `address` that made (or joined) `room`; nullptr when it is not in it.
inline std::unique_ptr<Recorder> InRoom(const std::string& nick, const std::string& address, const std::string& room,
                                        bool create = true) {
    auto recorder = std::make_unique<Recorder>(nick);
    if (!recorder->Connect(address)) return nullptr;
    if (create) {
        recorder->client.CreateRoom(room, rt::RoomOptions{true, true, 2});
    } else {
        recorder->client.JoinRoom(room);
    }
    if (!recorder->WaitInRoom()) return nullptr;
    return recorder;
}

}  // namespace rooms::testing
