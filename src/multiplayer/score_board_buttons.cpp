#include "multiplayer/score_board_buttons.h"

#include "catalogue/scenes.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/net/room_client.h"

void ScoreBoardButtons::OnCreate() {
    rt::RoomListener listener;
    listener.leftRoom = [this] { OnLeftRoom(); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void ScoreBoardButtons::OnStart() {
    if (survivor.Alive() && survivor.Get() != this) survivor->GetObject().Destroy();
    survivor = this;
    Scenes().KeepAcrossLoads(GetObject());
}

void ScoreBoardButtons::MainMenu() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const bool inRoom = client.InRoom();
    if (inRoom) client.LeaveRoom();
    if (RoomManager::InstanceRoomManger.Alive()) RoomManager::InstanceRoomManger->GetObject().Destroy();
    // No room to leave (the connection is gone): no room-left will come, so go now.
    if (!inRoom) multiplayer::Rooms(GetRuntime()).LoadSceneSynced(catalogue::kLoading);
}

void ScoreBoardButtons::OnLeftRoom() {
    if (survivor.Get() != this) return;  // an earlier match's instance that has not ended yet
    // A lost connection is shown by the scene that lost it (with its own way back); a room left while connected
    // goes back to the menu.
    if (!multiplayer::Rooms(GetRuntime()).IsConnected()) return;
    multiplayer::Rooms(GetRuntime()).LoadSceneSynced(catalogue::kLoading);
}
