// What this member's game has seen of the duel, kept to check what the other members send against it: the shots
// their guns fired and the deaths each body's owner announced. A member's game trusts a hit or a score only as far
// as these explain it, so a hostile client cannot win by calls alone.
#pragma once

#include "multiplayer/rooms.h"
#include "platform/core/system.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace multiplayer {

/// Seconds a shot is taken to fly at most (the match shot's lifetime), with room for the delay of its hit's message
/// on a loaded link or machine.
inline constexpr double kShotWindowSeconds = 3.0 + 5.0;
/// A hit of one shot may be seen on both members' copies: it is forwarded twice and costs twice.
inline constexpr int kHitsPerShot = 2;

class DuelLedger final : public rt::System {
public:
    /// Follows `client`'s room: a fresh room starts an empty ledger.
    explicit DuelLedger(rt::RoomClient& client);

    /// Another member's gun fired a shot that this game cloned.
    void ShotFired();
    /// Whether this member's own body takes a hit of `damage` points: a shot's while the shots fired at it in the
    /// last kShotWindowSeconds leave some of their hits (each takes one), a hazard's always, anything else never.
    bool TakeHit(int32_t damage);
    /// The owner of a body announced its death.
    void DeathAnnounced(int actor);
    /// `actor`'s room score as this game counts it: it rises only by one per death that actor announced, and a
    /// reset to 0 holds; anything else the room shows is not taken.
    [[nodiscard]] int Score(int actor) const;

private:
    struct Tally {
        int roomScore = 0;  // the room's value last looked at
        int score = 0;      // what was taken of it
        int deaths = 0;     // announced deaths not yet matched by a rise
    };
    struct State {
        std::deque<double> shots;  // when the shots fired at this member arrived, oldest first
        int hitsLeftOfOldest = kHitsPerShot;
        std::map<int, Tally> tallies;  // by actor
    };
    /// Takes the room's present score of `actor` into its tally.
    static void Follow(State& state, const rt::RoomClient& client, int actor);
    [[nodiscard]] static double Now();

    rt::RoomClient& client;
    std::shared_ptr<State> state = std::make_shared<State>();  // shared with the client's listener
};

/// The runtime's duel ledger, or nullptr when the game did not set one up (a test's bare runtime).
[[nodiscard]] DuelLedger* Ledger(rt::Runtime& runtime);
/// `actor`'s room score as this game counts it (the room's own value without a ledger).
[[nodiscard]] int CheckedScore(rt::Runtime& runtime, int actor);

}  // namespace multiplayer
