/*
 * Listens for departures from the room and, when another member leaves on purpose, writes the
 * message and shows the panel.
 */
#include "multiplayer/opponent_left_panel.h"

#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

void OpponentLeftPanel::OnCreate() {
    rt::RoomListener listener;
    listener.memberLeft = [this](const rt::RoomMember& member, bool onPurpose) { OnMemberLeft(member, onPurpose); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void OpponentLeftPanel::OnMemberLeft(const rt::RoomMember& member, bool onPurpose) {
    // The local player's own departure is skipped too, so the panel speaks only of others.
    if (!onPurpose || member.actor == multiplayer::Rooms(GetRuntime()).LocalActor()) return;
    // A member may have left its nickname empty: the player still reads who went.
    const std::string who = member.nickname.empty() ? "Player " + std::to_string(member.actor) : member.nickname;
    // With an empty nickname and actor 2 this reads "Player 2 left the match"; without a message
    // label the panel still shows.
    if (message) message->text = who + kLeftTheMatch;
    panel->SetActive(true);
}
