#include "multiplayer/room_list_item.h"

#include "multiplayer/launcher.h"
#include "platform/ui/text.h"

void RoomListItem::SetUp(const rt::RoomListing& listing) {
    info = listing;
    if (text) text->text = info.name;
}

void RoomListItem::OnClick() {
    if (info.memberCount >= kFullRoom) return;
    Launcher::launcher->JoinRoom(info);
}
