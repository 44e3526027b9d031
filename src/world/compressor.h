// A hazard: anything entering its trigger is logged and, when it can be damaged, takes 101 damage, more than a
// networked player's full health.
#pragma once

#include "platform/core/component.h"

#include <cstdint>

class Compressor : public rt::Component {
public:
    /// Damage dealt to whatever damageable enters, health points.
    static constexpr int32_t kDamage = 101;

    void OnTriggerEnter(rt::Collider& other) override;
};
