// The calls made every frame that wait to be sent: the latest of each view and wire name, sent a few times a second
// in the datagram of the member's next object state where there is one (see RoomClient::FrameCall). A value that
// does not change is not sent again and again: a changed one goes in the next send, and a call still being made
// goes once every kFrameCallRefreshSeconds besides (so a lost one is mended within that time).
#pragma once

#include "platform/net/room_types.h"

#include <vector>

namespace rt::net {

class FrameCallBatch {
public:
    /// Keeps `call` as the latest of its view and name (the receivers keep only the latest).
    void Add(const RpcCall& call);
    /// How often an unchanged call that is still being made goes again, in seconds.
    static constexpr double kFrameCallRefreshSeconds = 1.0;
    /// An object state went in this poll: the calls may ride with it.
    void StateSent() { stateQueued = true; }
    /// The calls to send at `now`, when they are due (none when `up` is false: they go); sending them starts the
    /// next interval.
    [[nodiscard]] std::vector<RpcCall> TakeDue(double now, bool up);
    void Clear() { calls.clear(); }

private:
    struct Entry {
        RpcCall call;
        bool changed = true;    // its value has not gone yet
        bool madeAgain = true;  // made since the last send
        double lastSent = -1.0e9;
    };
    std::vector<Entry> calls;
    double lastSend = 0.0;     // local seconds
    bool stateQueued = false;  // a state was sent since the last poll
};

}  // namespace rt::net
