// One entry of the lobby's room list: shows a room's name; a click joins the room unless it is full.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/room_types.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

class RoomListItem : public rt::Component {
public:
    /// The entry's label: the room's name.
    rt::Ref<rt::Text> text;
    /// Shows how full the room is ("1/2", or kFullText once full).
    rt::Ref<rt::Text> status;
    /// The entry's control: greyed, letting taps pass, once the room is full.
    rt::Ref<rt::Button> button;
    /// The listing the room service delivered for this room.
    rt::RoomListing info;

    /// Members at which a room counts as full and its entry ignores clicks.
    static constexpr int kFullRoom = 2;
    /// What status says of a full room.
    static constexpr const char* kFullText = "FULL";

    /// Keeps the listing and shows the room's name and how full it is.
    void SetUp(const rt::RoomListing& listing);
    /// Control: joins the listed room through the lobby's Launcher, unless the room already has kFullRoom members.
    void OnClick();
};
