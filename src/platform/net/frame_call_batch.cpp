#include "platform/net/frame_call_batch.h"

#include "platform/net/protocol/limits.h"

#include <algorithm>
#include <utility>

namespace rt::net {

void FrameCallBatch::Add(const RpcCall& call) {
    const auto same = [&](const RpcCall& c) { return c.view == call.view && c.name == call.name; };
    if (const auto it = std::find_if(calls.begin(), calls.end(), same); it != calls.end()) {
        it->args = call.args;
    } else {
        calls.push_back(call);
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
    lastSend = now;
    return std::exchange(calls, {});
}

}  // namespace rt::net
