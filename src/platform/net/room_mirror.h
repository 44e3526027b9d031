// The client's copy of the room service's state as the server reports it: the lobby's room list, and the current
// room with its members, their properties and the room's own.
#pragma once

#include "platform/net/room_types.h"

#include <map>
#include <string>
#include <vector>

namespace rt {

struct RoomMirror {
    std::map<std::string, RoomListing> listings;  ///< the lobby's rooms by name
    std::string name;                             ///< the current room; empty outside one
    RoomOptions options;
    int localActor = 0;
    int masterActor = 0;
    std::string secret;               ///< what a rejoin proves itself with
    std::vector<RoomMember> members;  ///< by ascending actor number
    net::Properties properties;       ///< the room's properties

    /// Applies a room list report: a full one replaces the list; removed rooms leave it.
    void ApplyListings(bool full, const std::vector<RoomListing>& changed);
    /// A member by actor number, or nullptr.
    [[nodiscard]] const RoomMember* Member(int actor) const;
    /// A member by actor number, added in order when unknown.
    RoomMember& MemberEntry(int actor);
    void RemoveMember(int actor);
    /// Merges changed entries into a member's properties; returns the changed keys.
    std::vector<std::string> ApplyPlayerProperties(int actor, const net::Properties& changed);
    /// Merges changed entries into the room's properties; returns the changed keys.
    std::vector<std::string> ApplyRoomProperties(const net::Properties& changed);
    /// Forgets the room (left, or the connection is gone); the lobby's list stays.
    void ClearRoom();
};

}  // namespace rt
