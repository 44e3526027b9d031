// A plain crate: the player's touch shows one wired object, then the crate vanishes.
#pragma once

#include "platform/core/ref.h"
#include "world/player_touch.h"

class WoodenCrate : public PlayerTouch {
public:
    /// Shown when the crate is opened.
    rt::Ref<rt::GameObject> gunholder2;

protected:
    void OnPlayerTouch() override;
};
