/*
 * Shows one room member's nickname and destroys its own object when that member or the local
 * player leaves.
 */
#include "multiplayer/player_list_item.h"

#include "multiplayer/rooms.h"
#include "platform/core/game_object.h"
#include "platform/net/room_client.h"
#include "platform/ui/text.h"

void PlayerListItem::OnCreate() {
    rt::RoomListener listener;
    listener.playerLeft = [this](int actor) {
        // Matching by actor number keeps members with equal nicknames apart.
        if (actor == player.actor) GetObject().Destroy();
    };
    listener.leftRoom = [this] { GetObject().Destroy(); };
    multiplayer::Rooms(GetRuntime()).AddListener(*this, std::move(listener));
}

void PlayerListItem::SetUp(const rt::RoomMember& member) {
    // The entry holds its own copy, whose actor number the playerLeft callback compares later.
    player = member;
    if (text) text->text = player.nickname;
}
