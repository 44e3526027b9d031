#include "multiplayer/game_resseter.h"

#include "multiplayer/rooms.h"
#include "platform/net/room_client.h"

#include <array>

void GameResseter::OnStart() {
    rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    // Only the master resets: another member's score can only be moved by a difference, and two members sending
    // the same difference would take it below zero.
    if (!client.IsMasterClient()) return;
    for (const int actor : std::array{2, 1}) {
        if (!client.Member(actor)) continue;
        if (actor == client.LocalActor()) {
            client.SetScore(0);
        } else if (const int score = client.Score(actor); score != 0) {
            client.AddScore(actor, -score);
        }
    }
}
