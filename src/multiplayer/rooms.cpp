/*
 * Looks the room client up on each call and throws if there is none, so callers need no null
 * check.
 */
#include "multiplayer/rooms.h"

#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

#include <stdexcept>

namespace multiplayer {

rt::RoomClient& Rooms(rt::Runtime& runtime) {
    auto* client = runtime.GetSystem<rt::RoomClient>();
    if (!client) throw std::runtime_error("the runtime has no room client");
    return *client;
}

}  // namespace multiplayer
