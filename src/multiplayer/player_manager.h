// One per member in the match: the owner's copy creates the member's networked body at a spawn point and, when the
// body dies, removes it from the room and creates a new one 5 seconds later.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rt {
class GameObject;
class NetworkView;
}  // namespace rt

class PlayerManager : public rt::Component {
public:
    /// The body this manager created last, or none.
    rt::Ref<rt::GameObject> controller;

    /// The networked body template.
    static constexpr const char* kBodyTemplate = "NetworkTemplates/PlayerMultiplayer";
    /// Seconds (game time) between a death and the new body.
    static constexpr float kRespawnDelay = 5.0f;

    /// Creates the networked body at a spawn point, carrying this manager's view id as its first datum.
    void CreateController();
    /// Removes the body from every member and creates a new one kRespawnDelay seconds later.
    void Die();

    void OnCreate() override;
    void OnStart() override;

private:
    rt::Routine WaitBeforeDie();

    rt::Ref<rt::NetworkView> view;
};
