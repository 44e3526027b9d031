#include "platform/net/network_transform.h"

#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr size_t kKeptStates = 32;
constexpr double kRestSendSeconds = 1.0;  // between the states of a body at rest

Vec2 Lerp(Vec2 a, Vec2 b, double t) {
    return {static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t)};
}

}  // namespace

void NetworkTransform::OnCreate() {
    view = GetComponent<NetworkView>();
    if (view) view->OnSync([this](const SyncState& s) { Receive(s); });
}

void NetworkTransform::OnFrame() {
    if (!view) return;
    if (view->IsMine()) {
        SendIfDue();
    } else {
        Follow();
    }
}

void NetworkTransform::SendIfDue() {
    RoomClient* client = GetRuntime().GetSystem<RoomClient>();
    // Scene views have no owner to move them: only instantiated objects are synchronised.
    if (!client || !client->InRoom() || sendRate <= 0.0f || view->Owner() == 0) return;
    const double now = client->Time();
    // Calls waiting to ride with the state (a shot) take the next state that is due by the last one sent, so a
    // body at rest sends one at once.
    const bool callsWait = view->CallsWaitForState();
    if (hasSent && now - (callsWait ? lastStateTime : lastSendTime) < 1.0 / sendRate) return;
    const Vec2 position = GetTransform().Position().XY();
    const int facing = GetTransform().localScale.x < 0.0f ? -1 : 1;
    const bool still =
        hasSent && position.x == lastSentPosition.x && position.y == lastSentPosition.y && facing == lastSentFacing;
    // A body at rest whose copies already show it still: nothing new to send until it moves, but now and then, or
    // calls wait to ride with its state (it fires standing still).
    if (still && lastSentAtRest && now - lastRestSend < kRestSendSeconds && !callsWait) {
        lastSendTime = now;
        return;
    }
    const double elapsed = hasSent ? now - lastSendTime : 0.0;
    SyncState state;
    state.position = position;
    state.velocity = elapsed > 0.0 ? (position - lastSentPosition) * static_cast<float>(1.0 / elapsed) : Vec2{};
    state.facing = facing;
    state.time = now;
    view->SendSync(state);
    lastSendTime = now;
    lastStateTime = now;
    lastSentPosition = position;
    lastSentFacing = facing;
    lastSentAtRest = still;
    if (still) lastRestSend = now;
    hasSent = true;
}

void NetworkTransform::Receive(const SyncState& state) {
    if (!states.empty() && state.time <= states.back().time) return;  // late or repeated
    // The owner sends nothing while its body rests: it was still where it rested until one interval before this.
    if (!states.empty() && sendRate > 0.0f) {
        const SyncState& last = states.back();
        const double interval = 1.0 / sendRate;
        if (state.time - last.time > 2.0 * interval && last.velocity.x == 0.0f && last.velocity.y == 0.0f) {
            SyncState rested = last;
            rested.time = state.time - interval;
            states.push_back(rested);
        }
    }
    states.push_back(state);
    while (states.size() > kKeptStates)
        states.pop_front();
}

Vec2 NetworkTransform::PositionAt(double now) const {
    if (states.empty()) return GetTransform().Position().XY();
    const double shown = now - interpolationDelay;
    if (shown <= states.front().time) return states.front().position;
    for (size_t i = 1; i < states.size(); ++i) {
        const SyncState& a = states[i - 1];
        const SyncState& b = states[i];
        // With states at 1.0 and 1.1 and a delay of 0.1, now = 1.15 shows time 1.05, halfway
        // between them.
        if (shown <= b.time) return Lerp(a.position, b.position, (shown - a.time) / (b.time - a.time));
    }
    const SyncState& last = states.back();
    // With the default cap, a copy 0.4 s past the last state has moved on by only 0.25 s of
    // velocity and stays there.
    const double ahead = std::min(shown - last.time, static_cast<double>(maxExtrapolation));
    return last.position + last.velocity * static_cast<float>(ahead);
}

void NetworkTransform::Follow() {
    if (states.empty()) return;
    RoomClient* client = GetRuntime().GetSystem<RoomClient>();
    if (!client) return;
    const Vec2 at = PositionAt(client->Time());
    Transform& transform = GetTransform();
    const Vec3 old = transform.Position();
    transform.SetPosition({at.x, at.y, old.z});
    // Facing comes from the newest state, not the delayed time, so a turn can show slightly before
    // the movement that goes with it.
    const float facing = static_cast<float>(states.back().facing);
    // A negative product means the signs differ; flipping the sign keeps the size of the scale.
    if (transform.localScale.x * facing < 0.0f) transform.localScale.x = -transform.localScale.x;
}

}  // namespace rt
