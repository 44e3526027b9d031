/*
 * Keeps one room's listing from SetUp so that OnClick can join that same room.
 */
#include "multiplayer/room_list_item.h"

#include "multiplayer/launcher.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

#include <string>

void RoomListItem::SetUp(const rt::RoomListing& listing) {
    info = listing;
    if (text) text->text = info.name;
    const bool full = info.memberCount >= kFullRoom;
    if (status) status->text = full ? kFullText : std::to_string(info.memberCount) + "/" + std::to_string(kFullRoom);
    if (button) button->interactable = !full;
}

void RoomListItem::OnClick() {
    // Tests the count kept by the last SetUp, so a full room is refused even when no button is
    // set.
    if (info.memberCount >= kFullRoom) return;
    Launcher::launcher.Live().JoinRoom(info);
}
