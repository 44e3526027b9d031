#include "multiplayer/connection_lost_panel.h"

#include "catalogue/scenes.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/net/room_client.h"

void ConnectionLostPanel::OnCreate() {
    rt::RoomListener listener;
    listener.disconnected = [this](const std::string& reason) { OnDisconnected(reason); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void ConnectionLostPanel::OnStart() {
    // A match scene that loads after the connection already ended (its end was told to the scene before) would
    // otherwise show a match nobody plays in, with no way back.
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    if (client.State() == rt::RoomClientState::Disconnected && client.RoomLostReason())
        OnDisconnected(*client.RoomLostReason());
}

void ConnectionLostPanel::MainMenu() {
    // The manager may already be gone, so it is checked first.
    if (RoomManager::InstanceRoomManger.Alive()) RoomManager::InstanceRoomManger->GetObject().Destroy();
    Scenes().LoadScene(catalogue::kLoading);
}

void ConnectionLostPanel::OnDisconnected(const std::string& reason) {
    // A version mismatch is shown as it stands; other reasons get the prefix, as in "Connection
    // lost: timeout".
    if (message) message->text = reason == rt::RoomClient::kVersionMismatchText ? reason : "Connection lost: " + reason;
    panel->SetActive(true);
}
