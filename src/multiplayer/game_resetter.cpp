#include "multiplayer/game_resetter.h"

#include "multiplayer/rooms.h"
#include "platform/net/room_client.h"

void GameResseter::OnStart() {
    // The master's reset of every member's room score (actors 1 and 2 in a duel; a missing one has none to reset).
    // Any other member's copy changes nothing: the server takes a set of another's score from the master only.
    multiplayer::Rooms(GetRuntime()).ResetScores();
}
