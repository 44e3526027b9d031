// The match's shot. In the match scene it flies along its own right-hand direction at 20 units per second; on
// every member it meets what its own copy touches: solid scenery (IamAnObject) stops it, a damageable body takes
// its damage and stops it, anything else is passed through.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/rigidbody2d.h"

#include <cstdint>

class Bullet2 final : public rt::Component {
public:
    /// Damage per hit, health points.
    /// A shot's damage unless its template says otherwise.
    static constexpr int32_t kDamage = 25;
    int32_t damage = kDamage;
    /// The shot's own body.
    rt::Ref<rt::Rigidbody2D> rb;

    /// Flight speed, world units per second.
    static constexpr float kSpeed = 20.0f;

    /// In the scene "Multiplayer": velocity ← right-hand direction × kSpeed.
    void OnStart() override;
    /// Logs the entering object's name, then stops at scenery and damages what can be damaged.
    void OnTriggerEnter(rt::Collider& other) override;
};
