/*
 * Switches the overlay on and off from the room client's link events, all of them passing through
 * Show, which tolerates an unset overlay.
 */
#include "multiplayer/reconnecting_overlay.h"

#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/net/room_client.h"

void ReconnectingOverlay::OnCreate() {
    rt::RoomListener listener;
    listener.reconnecting = [this] { Show(true); };
    listener.reconnected = [this] { Show(false); };
    listener.disconnected = [this](const std::string&) { Show(false); };
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    client.AddListener(*this, std::move(listener));
    // A component created during an outage has missed the reconnecting event, so the present state
    // is read once.
    Show(client.Reconnecting());
}

void ReconnectingOverlay::Show(bool on) {
    if (overlay) overlay->SetActive(on);
}
