#include "platform/net/frame_call_batch.h"

#include "platform/net/protocol/limits.h"

#include <algorithm>
#include <utility>

namespace rt::net {

void FrameCallBatch::Add(const RpcCall& call) {
    const auto same = [&](const Entry& e) { return e.call.view == call.view && e.call.name == call.name; };
    if (const auto it = std::find_if(calls.begin(), calls.end(), same); it != calls.end()) {
        if (it->call.args != call.args) {
            it->call.args = call.args;
            it->changed = true;
        }
        it->madeAgain = true;
    } else {
        calls.push_back({call});
    }
}

std::vector<RpcCall> FrameCallBatch::TakeDue(double now, bool up) {
    const bool withState = std::exchange(stateQueued, false);
    if (calls.empty()) return {};
    if (!up) {
        calls.clear();
        return {};
    }
    // They ride in the datagram of this frame's object state (sent as often) once half the interval has passed, and
    // leave by themselves when no state has come for one and a half intervals.
    const double since = now - lastSend;
    const bool ride = withState && since >= kFrameCallSendSeconds / 2;
    if (!ride && since < 1.5 * kFrameCallSendSeconds) return {};
    // A call no longer made whose value has gone is done; one still made goes when its value changed or its refresh
    // is due.
    std::erase_if(calls, [](const Entry& e) { return !e.changed && !e.madeAgain; });
    std::vector<RpcCall> due;
    for (Entry& e : calls) {
        if (!e.changed && now - e.lastSent < kFrameCallRefreshSeconds) continue;
        due.push_back(e.call);
        e.changed = false;
        e.lastSent = now;
        e.madeAgain = false;
    }
    lastSend = now;
    return due;
}

}  // namespace rt::net
