// A weapon crate: the first three a scene's player opens give the second, third and fourth gun of whatever weapon
// type is held at that moment; every one then vanishes. Without a live WeoponCounter or PlayerM it gives nothing and
// stays.
#pragma once

#include "world/player_touch.h"

#include <cstdint>

class WoodenCrate1 : public PlayerTouch {
public:
    /// This crate's number, written when it is opened.
    int32_t counter = 0;

    /// Crate numbers that give an extra holder: crate n switches on extra holder n + 1.
    static constexpr int32_t kFirstGivingCrate = 1;
    static constexpr int32_t kLastGivingCrate = 3;

protected:
    void OnPlayerTouch() override;
};
