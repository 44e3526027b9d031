// The room client's replay part: after a member takes its place back, the server replays the room (members,
// objects, buffered calls) and answers a marker ping after it. Until that answer this part knows which kept
// members and objects the replay has not announced again, which of its own objects were destroyed while away, and
// which calls already ran here, so that none runs twice.
#pragma once

#include <cstddef>
#include <set>
#include <string_view>
#include <unordered_map>

namespace rt::net {

struct RejoinReplay {
    enum class Stage {
        Live,       ///< no replay under way
        Replaying,  ///< the rejoin went and its marker's answer has not arrived
    };

    /// The rejoin went with a marker ping sent at `sentAt`; `objects` and `members` are what the replay should
    /// announce again.
    void Begin(double sentAt, std::set<int> objects, std::set<int> members);
    /// True when `sent` is the marker of the replay under way.
    [[nodiscard]] bool IsMarker(double sent) const { return stage == Stage::Replaying && marker == sent; }
    /// True when a relayed call (its bytes, its sender) is one the replay brings again that ran here already; else
    /// remembers it.
    [[nodiscard]] bool Replayed(std::string_view bytes, int sender, int localActor);
    /// Forgets everything of the room.
    void Reset();

    Stage stage = Stage::Live;
    double marker = 0.0;
    std::set<int> unconfirmedObjects;  // kept objects and members the replay has not re-announced yet
    std::set<int> unconfirmedMembers;
    std::set<int> destroyedWhileAway;           // own objects destroyed meanwhile: the replay does not bring them back
    std::unordered_map<size_t, int> seenCalls;  // calls heard in this room, so a replay runs none twice
};

}  // namespace rt::net
