// The room client's rebuild part: the link watch, whose phase says whether the link is up, quiet or being rebuilt
// after a drop, what the rebuilt link is to take back (a room or the lobby), and the reliable messages made
// meanwhile, which go once the link is back.
#pragma once

#include "platform/net/link_watch.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/room_types.h"

#include <optional>
#include <utility>
#include <vector>

namespace rt::net {

struct LinkRebuild {
    using Held = std::vector<std::pair<MsgType, std::vector<uint8_t>>>;

    explicit LinkRebuild(LinkWatch::Timing timing) : watch(timing) {}

    [[nodiscard]] bool Rebuilding() const { return watch.Current() == LinkWatch::Phase::Rebuilding; }
    /// The watched phases, in which a drop is the watch's to rebuild.
    [[nodiscard]] bool Watched() const {
        return watch.Current() == LinkWatch::Phase::Up || watch.Current() == LinkWatch::Phase::Quiet;
    }
    /// While the link is quiet or rebuilt only the messages that keep or rebuild it go: the game's wait until the
    /// link is back (an abandoned link would lose them).
    [[nodiscard]] bool HoldsBack(MsgType type) const;
    /// Keeps a reliable message for the link's return; states are stale by then, and past the limit newer ones go.
    void Hold(MsgType type, std::vector<uint8_t> bytes);
    /// True when a room request waits among the held messages.
    [[nodiscard]] bool HoldsRoomRequest() const;
    /// The held messages, in order; none are held afterwards.
    [[nodiscard]] Held TakeHeld() { return std::exchange(held, {}); }

    LinkWatch watch;
    bool announced = false;              // `reconnecting` was told and `reconnected` not yet
    double attemptDeadline = 0.0;        // local seconds: the current attempt fails after it
    std::optional<RejoinTicket> ticket;  // the room to take back once the link is rebuilt
    bool lobby = false;                  // the lobby to join again once the link is rebuilt
    Held held;
};

}  // namespace rt::net
