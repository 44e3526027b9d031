// Calls that ride with an object's states (RoomClient::RpcWithState): the sender's side numbers them and lists each
// in the next kCarriedRepeats states of its object, so one lost state loses no call; the receiver's side takes each
// number once and runs the calls of one state spread as far apart as they were made.
#pragma once

#include "platform/net/room_types.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace rt::net {

class StateCalls {
public:
    /// A call that leaves as a plain one instead (no state took it in time, or a reliable message goes first).
    struct Plain {
        int view = 0;
        std::string name;  ///< its wire name
        int keepSeconds = 0;
    };

    // ---- sending ----
    /// A call made on `view`'s object at network time `now`, to ride with its next state; false, and nothing kept,
    /// when the object made none within kCarriedQuietSeconds: a lone call (a pistol's shot, a burst's first) leaves
    /// at once as a plain call, never later than one.
    [[nodiscard]] bool Add(int view, std::string wireName, double now, int keepSeconds);
    /// True when calls of `view` wait for a state.
    [[nodiscard]] bool Waiting(int view) const;
    /// The list (Sync.calls) for a state of `view` taken at network time `stateTime`: the waiting calls and the
    /// repeats, within kMaxCarriedItems.
    [[nodiscard]] nlohmann::json ForState(int view, double stateTime);
    /// The waiting calls that no state took within kCarriedWaitSeconds of `now`, taken.
    [[nodiscard]] std::vector<Plain> TakeOverdue(double now);
    /// Every waiting call, taken: a reliable message is about to leave and must not overtake them.
    [[nodiscard]] std::vector<Plain> TakeWaiting();

    // ---- receiving ----
    /// A relayed state of `view` from `sender` with its list, arrived at local time `now`: queues its new calls.
    void Received(int view, int sender, const nlohmann::json& list, double now);
    /// The queued calls due at local time `now` (all of them when `now` is infinite), oldest first.
    [[nodiscard]] std::vector<RpcCall> TakeDue(double now);

    /// No call waits to leave or to be delivered: TakeOverdue, TakeWaiting and TakeDue would return nothing.
    [[nodiscard]] bool Idle() const;

    /// Forgets a destroyed object's calls.
    void Forget(int view);
    void Clear();

private:
    struct Outgoing {
        std::string name;
        double madeAt = 0.0;
        int keepSeconds = 0;
        int number = -1;  // given when it first rides with a state
        int sends = 0;    // states it rode with
    };
    struct Sender {
        std::deque<Outgoing> calls;
        int nextNumber = 0;
        double lastCall = -1.0e9;  // when the object last made a call, carried or plain
    };
    struct Due {
        double at = 0.0;
        RpcCall call;
    };
    std::map<int, Sender> sending;
    std::map<int, int> lastReceived;  // by view: the newest call number taken
    std::deque<Due> due;
};

}  // namespace rt::net
