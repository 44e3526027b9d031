// The knife: every frame, every shape of an easy, medium or hard enemy within reach of the attack point takes 30.
#pragma once

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"

#include <cstdint>

class KnifeAttack final : public rt::Component {
public:
    /// Centre of the reach.
    rt::Ref<rt::GameObject> attackPoint;
    /// Radius of the reach, world units.
    float attackrang = 0.5f;
    /// The layers enemies are found on.
    rt::LayerMask enmeylayer;
    /// Damage per shape per frame; always 30 from the first frame on.
    int32_t damage = 30;

    static constexpr int32_t kDamage = 30;

    void OnStart() override { damage = kDamage; }
    void OnFrame() override;
};
