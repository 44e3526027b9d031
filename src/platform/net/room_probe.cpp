/*
 * Drives the room client through one meeting: connect, create the room, and join it if creating
 * fails. The listener set up at the start reacts to events, while each frame copies the client's
 * current state into the public fields.
 */
#include "platform/net/room_probe.h"

#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

namespace rt {

void RoomProbe::OnStart() {
    RoomClient* client = GetRuntime().GetSystem<RoomClient>();
    if (!client) throw MissingReference("no room client in this runtime");
    RoomListener listener;
    listener.connected = [this, client] { client->CreateRoom(roomName, RoomOptions{}); };
    // The reason stays in lastError even when the join that follows succeeds; a second failure
    // only replaces it.
    listener.joinFailed = [this, client](const std::string& reason) {
        // The room exists already (the other process made it): join it instead, once.
        lastError = reason;
        if (!triedJoin) {
            triedJoin = true;
            client->JoinRoom(roomName);
        }
    };
    listener.joinedRoom = [this, client] {
        joinedFrame = static_cast<int>(Time().FrameCount());
        joinedActor = client->LocalActor();
    };
    listener.disconnected = [this](const std::string& reason) { lastError = reason; };
    // Added before connecting so that no event is missed, and owned by this component because the
    // callbacks capture it.
    client->AddListener(*this, std::move(listener));
    client->ConnectUsingSettings("probe");
}

void RoomProbe::OnFrame() {
    const RoomClient* client = GetRuntime().GetSystem<RoomClient>();
    hosting = client->IsHosting();
    inRoom = client->InRoom();
    actor = client->LocalActor();
    members = static_cast<int>(client->Members().size());
    master = client->MasterActor();
    // Member counts of 1, 3 and 2 leave a peak of 3.
    if (members > peakMembers) peakMembers = members;
}

}  // namespace rt
