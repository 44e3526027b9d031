/*
 * Applies the server's reports to the client's copy of the lobby and the current room. Room lists
 * are merged by name or replaced whole, while property reports go through MemberEntry or the
 * room's own map and return the keys they carried. Members stay sorted by actor number because
 * MemberEntry is the only place here that adds one.
 */
#include "platform/net/room_mirror.h"

#include "platform/net/protocol/protocol.h"

#include <algorithm>

namespace rt {

namespace {

std::vector<std::string> KeysOf(const net::Properties& properties) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : properties)
        keys.push_back(key);
    return keys;
}

}  // namespace

int RoomMember::Score() const {
    const auto it = properties.find(net::kScoreKey);
    // A member whose score was never set counts as 0.
    return it == properties.end() ? 0 : net::AsInt(it->second);
}

void RoomMirror::ApplyListings(bool full, const std::vector<RoomListing>& changed) {
    if (full) listings.clear();
    for (const RoomListing& listing : changed) {
        if (listing.removed) {
            listings.erase(listing.name);
        } else {
            listings[listing.name] = listing;
        }
    }
}

const RoomMember* RoomMirror::Member(int actor) const {
    for (const auto& m : members) {
        if (m.actor == actor) return &m;
    }
    return nullptr;
}

RoomMember& RoomMirror::MemberEntry(int actor) {
    // Finds the first member not below the number: with actors 1 and 3, asking for 2 lands on 3
    // and inserts before it. An insertion can move the others, so earlier references and pointers
    // to members must not be kept across this call.
    auto it =
        std::lower_bound(members.begin(), members.end(), actor, [](const RoomMember& m, int a) { return m.actor < a; });
    if (it == members.end() || it->actor != actor) it = members.insert(it, RoomMember{actor, {}, {}});
    return *it;
}

void RoomMirror::RemoveMember(int actor) {
    std::erase_if(members, [actor](const RoomMember& m) { return m.actor == actor; });
}

std::vector<std::string> RoomMirror::ApplyPlayerProperties(int actor, const net::Properties& changed) {
    RoomMember& member = MemberEntry(actor);
    for (const auto& [key, value] : changed)
        member.properties[key] = value;
    // Lists every reported key, including one whose value did not change.
    return KeysOf(changed);
}

std::vector<std::string> RoomMirror::ApplyRoomProperties(const net::Properties& changed) {
    for (const auto& [key, value] : changed)
        properties[key] = value;
    return KeysOf(changed);
}

void RoomMirror::ClearRoom() {
    members.clear();
    properties.clear();
    name.clear();
    localActor = 0;
    masterActor = 0;
    secret.clear();
}

}  // namespace rt
