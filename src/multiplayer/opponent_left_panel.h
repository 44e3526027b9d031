// Tells the player who stays that the other member left the match on purpose, and offers the way back to the menu
// at once (the panel's control). A dropped member is not announced: it may still come back. The match itself goes on
// as before: its timer and scoreboard do not change.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <string>

namespace rt {
struct RoomMember;
}

class OpponentLeftPanel : public rt::Component {
public:
    /// The announcement panel, hidden at first.
    rt::Ref<rt::GameObject> panel;
    /// Shows "<nickname> left the match".
    rt::Ref<rt::Text> message;

    /// What the message says after the member's nickname.
    static constexpr const char* kLeftTheMatch = " left the match";

    /// Listens for members leaving the room.
    void OnCreate() override;

private:
    void OnMemberLeft(const rt::RoomMember& member, bool onPurpose);
};
