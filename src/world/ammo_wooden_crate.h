// An ammunition crate: the player's touch sets the wired gun's magazine size to 30, then the crate vanishes.
#pragma once

#include "hero/shoot_script.h"
#include "platform/core/ref.h"
#include "world/player_touch.h"

#include <cstdint>

class AmooWoodenCrate : public PlayerTouch {
public:
    /// The gun whose `magzineSize` is set.
    rt::Ref<ShootScript> shootScript;

    /// The magazine size the crate gives, rounds.
    static constexpr int32_t kMagazineSize = 30;

protected:
    void OnPlayerTouch() override;
};
