// One entry of the lobby's room list: shows a room's name; a click joins the room unless it is full.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/room_types.h"

namespace rt {
class Text;
}

class RoomListItem : public rt::Component {
public:
    /// The entry's label: the room's name.
    rt::Ref<rt::Text> text;
    /// The listing the room service delivered for this room.
    rt::RoomListing info;

    /// Members at which a room counts as full and its entry ignores clicks.
    static constexpr int kFullRoom = 2;

    /// Keeps the listing and shows the room's name.
    void SetUp(const rt::RoomListing& listing);
    /// Control: joins the listed room through the lobby's Launcher, unless the room already has kFullRoom members.
    void OnClick();
};
