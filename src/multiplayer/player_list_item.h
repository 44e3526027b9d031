// One entry of the room panel's member list: shows a member's nickname and removes itself when that member, or the
// local player, leaves the room.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/room_types.h"

namespace rt {
class Text;
}

class PlayerListItem : public rt::Component {
public:
    /// The room member this entry stands for (actor number and nickname).
    rt::RoomMember player;
    /// The entry's label: the member's nickname.
    rt::Ref<rt::Text> text;

    /// Listens to the room: a member leaving, the local player leaving.
    void OnCreate() override;
    /// Keeps the member and shows its nickname.
    void SetUp(const rt::RoomMember& member);
};
