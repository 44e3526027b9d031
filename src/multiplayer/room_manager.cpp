/*
 * Keeps a single manager alive across scene loads, creates this peer's PlayerManager when the
 * match scene loads, and unlists the room once it holds two members.
 */
#include "multiplayer/room_manager.h"

#include "catalogue/scenes.h"
#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/net/room_client.h"

void RoomManager::OnCreate() {
    if (InstanceRoomManger.Alive() && InstanceRoomManger.Get() != this) {
        // Tells OnEnable to leave this instance unsubscribed, should it still run after Destroy.
        duplicate = true;
        GetObject().Destroy();
        return;
    }
    Scenes().KeepAcrossLoads(GetObject());
    InstanceRoomManger = this;
}

void RoomManager::OnEnable() {
    if (duplicate) return;
    listening = true;
    if (subscribed) return;
    subscribed = true;
    // Registered once per component; later disabling and enabling only flips listening, so one
    // load cannot create two player managers.
    Scenes().OnSceneLoaded(*this, [this](int index, const std::string& name) {
        if (listening) OnSceneLoaded(index, name);
    });
}

void RoomManager::OnDisable() {
    listening = false;
}

void RoomManager::OnSceneLoaded(int index, const std::string&) {
    if (index != catalogue::kMultiplayer) return;
    multiplayer::Rooms(GetRuntime()).Instantiate(kPlayerManagerTemplate, {0.0f, 0.0f, 0.0f}, 0.0f, 0, {});
}

void RoomManager::OnFrame() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (!client.InRoom() || client.Members().size() != 2) return;
    // The room's flags belong to the master client; ask once per room rather than every frame until the answer.
    if (!client.IsMasterClient() || !client.CurrentRoomOptions().listed || hiddenRoom == client.RoomName()) return;
    // Remembered before asking, so the next frame does not ask again; a room with another name is
    // handled afresh.
    hiddenRoom = client.RoomName();
    client.SetRoomListed(false);
}
