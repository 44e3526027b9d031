/*
 * Shows and hides the pause panel, and offers two ways out of the match. Both first run the same
 * teardown, which ends the connection, the room manager and the room membership; then one loads
 * the loading scene and the other quits.
 */
#include "multiplayer/pause_m.h"

#include "catalogue/scenes.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

void PauseM::PauseButton() {
    Pause();
}

void PauseM::Pause() {
    pauseMenuUi->SetActive(true);
}

void PauseM::Resume() {
    pauseMenuUi->SetActive(false);
}

void PauseM::MainMenu() {
    LeaveTheRoomService();
    // Out of the room by now, so this loads on this peer alone.
    multiplayer::Rooms(GetRuntime()).LoadSceneSynced(catalogue::kLoading);
}

void PauseM::Quit() {
    LeaveTheRoomService();
    GetRuntime().Quit();
}

void PauseM::LeaveTheRoomService() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    client.Disconnect();
    // The manager is reached through a static reference and may already be gone, so it is
    // destroyed only while alive.
    if (RoomManager::InstanceRoomManger.Alive()) RoomManager::InstanceRoomManger->GetObject().Destroy();
    client.LeaveRoom();
}
