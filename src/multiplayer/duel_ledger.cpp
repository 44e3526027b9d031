/*
 * Keeps a separate account of the match, fed by room events and by the calls for shots, hits and
 * deaths. A hit with a bullet's damage counts only while a recent shot can back it, and a score
 * rises only as far as announced deaths pay for it.
 */
#include "multiplayer/duel_ledger.h"

#include "multiplayer/bullet2.h"
#include "multiplayer/rooms.h"
#include "platform/core/runtime.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/room_client.h"
#include "world/compressor.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace multiplayer {

DuelLedger::DuelLedger(rt::RoomClient& roomClient) : client(roomClient) {
    rt::RoomListener listener;
    // The listeners hold the shared state instead of `this`, and joining a room empties it in
    // place, so the ledger sees the reset too.
    listener.joinedRoom = [state = state] { *state = State{}; };
    listener.playerPropertiesChanged = [state = state, &roomClient](int actor, const std::vector<std::string>& keys) {
        if (std::find(keys.begin(), keys.end(), rt::net::kScoreKey) != keys.end()) Follow(*state, roomClient, actor);
    };
    client.AddListener(std::move(listener));
}

double DuelLedger::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DuelLedger::ShotFired() {
    if (state->shots.empty()) state->hitsLeftOfOldest = kHitsPerShot;
    state->shots.push_back(Now());
}

bool DuelLedger::TakeHit(int32_t damage) {
    if (damage == Compressor::kDamage) return true;  // the compressor's touch, seen by whichever member
    if (damage != Bullet2::kDamage) return false;
    State& s = *state;
    const double now = Now();
    // Shots are queued oldest first, so expiry stops at the first one still in the window; each
    // new front gets a full hit allowance.
    while (!s.shots.empty() && now - s.shots.front() > kShotWindowSeconds) {
        s.shots.pop_front();
        s.hitsLeftOfOldest = kHitsPerShot;
    }
    if (s.shots.empty()) return false;
    if (--s.hitsLeftOfOldest == 0) {
        s.shots.pop_front();
        s.hitsLeftOfOldest = kHitsPerShot;
    }
    return true;
}

void DuelLedger::DeathAnnounced(int actor) {
    Follow(*state, client, actor);  // a rise seen before is not paid for by this death
    ++state->tallies[actor].deaths;
}

void DuelLedger::Follow(State& state, const rt::RoomClient& client, int actor) {
    Tally& tally = state.tallies[actor];
    const int now = client.Score(actor);
    if (now == tally.roomScore) return;
    tally.roomScore = now;
    if (now == 0) {
        tally.score = 0;  // the match's resets
    } else if (now > tally.score) {
        // With score 2, one unpaid death and a room score of 5, the rise is min(3, 1) = 1: the
        // score becomes 3 and no death is left. The other 2 wait until the room score changes
        // again.
        const int rise = std::min(now - tally.score, tally.deaths);
        tally.score += rise;
        tally.deaths -= rise;
    }
}

int DuelLedger::Score(int actor) const {
    Follow(*state, client, actor);  // a value that came with the room's state, or in this frame
    const auto it = state->tallies.find(actor);
    return it == state->tallies.end() ? 0 : it->second.score;
}

DuelLedger* Ledger(rt::Runtime& runtime) {
    return runtime.GetSystem<DuelLedger>();
}

int CheckedScore(rt::Runtime& runtime, int actor) {
    // Without a ledger the room's score is returned as it stands.
    if (const DuelLedger* ledger = Ledger(runtime)) return ledger->Score(actor);
    return Rooms(runtime).Score(actor);
}

}  // namespace multiplayer
