// The tutorial's gun pickup: when the player enters its trigger it shows one wired object, vanishes and tells the
// player what to do next.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <string_view>

class WeaponPickUp : public rt::Component {
public:
    /// Shown when picked up.
    rt::Ref<rt::GameObject> game;
    /// Receives kMessage.
    rt::Ref<rt::Text> text;
    /// Wired in the scene data; unused.
    rt::Ref<rt::GameObject> gameController;

    /// The text shown once the gun is picked up.
    static constexpr std::string_view kMessage = "Kill The enemy";

    void OnTriggerEnter(rt::Collider& other) override;
};
