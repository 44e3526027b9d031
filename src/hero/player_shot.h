// A player's shot: lives 1 second, flies straight along its right direction or homes on the point where an enemy
// stood when it was made (a homing shot made while no enemy is about flies straight instead), damages the enemy it
// touches through the enemy damage entry and vanishes on any contact. The one implementation behind Bullet, BulletM and
// BulletHard (the names the scenes use), which differ in how they choose their flight; they are at the end of this
// file.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/physics/rigidbody2d.h"

#include <cstdint>

class PlayerShot : public rt::Component {
public:
    /// World units per second, for both flights.
    float speed = 20.0f;
    /// The shot's own body.
    rt::Ref<rt::Rigidbody2D> rb;
    /// The homing target: where an enemy stood when the shot was made.
    rt::Vec2 enemyObject;
    /// Damage given to the enemy hit.
    int32_t damage = 10;

    /// Game seconds from the shot's first frame to its end.
    static constexpr float kLifetime = 1.0f;

    void OnFrame() override;
    /// Damages the touched object's enemy health components, in their fixed order, then vanishes.
    void OnTriggerEnter(rt::Collider& other) override;

protected:
    /// This frame's flight.
    virtual void Fly() = 0;
    /// Stores the position of one object tagged "Enemy"; with none, the shot's own position, and it has no target.
    void RememberEnemy();
    /// Moves towards `enemyObject` by at most speed × the frame's duration, never past it; z becomes 0. Without a
    /// target (no enemy when the shot was made) it flies straight instead.
    void HomingStep();
    /// Sets the body's velocity to the right direction × speed.
    void FlyStraight();
    /// 1 or 2, uniformly, from the shared random source.
    [[nodiscard]] int32_t DrawFlight();

private:
    rt::Routine DestroyObjectt();
    bool lifetimeStarted = false;
    bool hasTarget = true;  // false when RememberEnemy found no enemy
};

/// The shot whose flight depends on the scene: homing plus a straight start in the tutorials and the easy scene,
/// random in the medium scene, straight in the hard scene and the match, none anywhere else.
class Bullet final : public PlayerShot {
public:
    /// The medium scene's draw: 1 homes, 2 flies straight.
    int32_t rand = 0;

    void OnStart() override;

protected:
    void Fly() override;

private:
    // What the scene, read once before the first frame, makes of every later frame.
    enum class Flight : uint8_t { None, Homing, Drawn };
    Flight flight = Flight::None;
};

/// The shot that draws its flight at random in any scene: 1 homes, 2 flies straight. The draw is logged.
class BulletM final : public PlayerShot {
public:
    /// 1 homes, 2 flies straight.
    int32_t rand = 0;

    void OnStart() override;

protected:
    void Fly() override;
};

/// The shot that flies straight, in any scene.
class BulletHard final : public PlayerShot {
public:
    void OnStart() override { FlyStraight(); }

protected:
    void Fly() override {}
};
