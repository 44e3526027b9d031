// The room client's move part: a Redirect being followed on a second connection, to the server that holds the
// room, until the room is joined there (then that connection becomes the client's own) or the move fails.
#pragma once

#include "platform/net/client_transport.h"
#include "platform/net/network_clock.h"
#include "platform/net/protocol/protocol.h"

#include <memory>
#include <string>
#include <vector>

namespace rt::net {

struct RoomMove {
    enum class Stage {
        Connecting,  ///< the second connection is being made; the hello goes once it is up
        Welcomed,    ///< that server welcomed: the room request went there with the seat
        Joined,      ///< its Joined arrived (in `joined`): the move succeeded
        Failed,      ///< it failed (why in `failure`)
    };

    /// Ends the move with `why`, unless it has ended already.
    void Fail(std::string why) {
        if (Ended()) return;
        failure = std::move(why);
        stage = Stage::Failed;
    }
    [[nodiscard]] bool Ended() const { return stage == Stage::Joined || stage == Stage::Failed; }

    Stage stage = Stage::Connecting;
    std::unique_ptr<ClientTransport> transport;
    std::string address;    // "host:port" of the room's server
    Message request;        // the room request to repeat there, with the seat
    double deadline = 0.0;  // local seconds: the server must have welcomed, then answered, by then
    double helloSent = 0.0;
    NetworkClock clock;          // that server's clock, from its welcome
    std::vector<Message> lobby;  // its room lists, shown once the move succeeds
    Message joined;              // its Joined
    std::string failure;
};

}  // namespace rt::net
