#include "platform/net/rejoin_replay.h"

#include <functional>

namespace rt::net {
namespace {

/// How many distinct calls a room remembers for a rejoin's replay; past it, new ones are not remembered.
constexpr size_t kRememberedCalls = 16384;

}  // namespace

void RejoinReplay::Begin(double sentAt, std::set<int> objects, std::set<int> members) {
    unconfirmedObjects = std::move(objects);
    unconfirmedMembers = std::move(members);
    marker = sentAt;
    stage = Stage::Replaying;
}

bool RejoinReplay::Replayed(std::string_view bytes, int sender, int localActor) {
    const size_t key = std::hash<std::string_view>{}(bytes);
    if (stage == Stage::Replaying) {
        // A member taking its place back hears the room's buffered calls again: those it ran before (its own
        // among them, which ran when it made them) do not run twice.
        if (sender == localActor) return true;
        if (const auto it = seenCalls.find(key); it != seenCalls.end() && it->second > 0) {
            --it->second;
            return true;
        }
    }
    if (seenCalls.size() < kRememberedCalls || seenCalls.contains(key)) ++seenCalls[key];
    return false;
}

void RejoinReplay::Reset() {
    seenCalls.clear();
    unconfirmedObjects.clear();
    unconfirmedMembers.clear();
    stage = Stage::Live;
    destroyedWhileAway.clear();
}

}  // namespace rt::net
