// Tells the player its body has died and when it comes back: "You died — back in N s", counting down the 5-second
// respawn of its own PlayerManager, hidden while the body is in play. It reads the manager and changes nothing.
#pragma once

#include "multiplayer/player_manager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

class RespawnNotice : public rt::Component {
public:
    /// The notice, hidden while the own body is in play.
    rt::Ref<rt::GameObject> notice;
    /// Its text.
    rt::Ref<rt::Text> message;

    void OnFrame() override;

private:
    /// The own member's PlayerManager, once there is one.
    [[nodiscard]] PlayerManager* Own();

    rt::Ref<PlayerManager> own;
    bool hadBody = false;  // the own body has been in play: its absence now is a death, not the match's start
    float deadFor = 0.0f;  // game seconds since the body went
};
