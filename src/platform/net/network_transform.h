// NetworkTransform: keeps the copies of a networked body where its owner has it. The owner sends position,
// velocity (from its position change) and facing (the sign of its x scale) at a fixed rate while they change, and
// a body at rest once a second (so a copy made meanwhile finds it); the other copies
// show the body `interpolationDelay` seconds in the past, between the two states around that time, and
// extrapolate along the last velocity for at most `maxExtrapolation` seconds when states stop coming.
#pragma once

#include "platform/core/component.h"
#include "platform/net/room_types.h"

#include <deque>

namespace rt {

class NetworkView;

class NetworkTransform : public Component {
public:
    float sendRate = 15.0f;           ///< states per second sent by the owner
    float interpolationDelay = 0.1f;  ///< seconds the other copies show the body behind the owner
    float maxExtrapolation = 0.25f;   ///< seconds a copy keeps moving along the last velocity

    void OnCreate() override;
    void OnFrame() override;

    /// Adds a received state (the view calls this).
    void Receive(const SyncState& state);
    /// Where a remote copy shows the body at network time `now`; the last state's position when nothing else.
    [[nodiscard]] Vec2 PositionAt(double now) const;

private:
    void SendIfDue();
    void Follow();

    NetworkView* view = nullptr;
    std::deque<SyncState> states;  // by ascending time
    double lastSendTime = -1.0;    // when a state was last due (sent, or left out for a body at rest)
    double lastStateTime = -1.0;   // when a state was last sent
    Vec2 lastSentPosition;
    int lastSentFacing = 0;
    bool lastSentAtRest = false;  // the last state sent had the body still: the copies show it so
    double lastRestSend = -1.0;   // when a state of the body at rest was last sent
    bool hasSent = false;
};

}  // namespace rt
