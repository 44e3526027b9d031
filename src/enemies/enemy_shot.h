// An enemy's shot: flies straight, homes on the spot where the player stood when it was made, or mixes the two at
// random; hurts one player health class on contact and vanishes on any contact or when its lifetime ends. The one
// implementation behind EnemyBullet (tutorials) and the three difficulty shots, which differ in the constants of
// their EnemyShotKind.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/physics/rigidbody2d.h"

#include <cstdint>

namespace rt {
class Registry;
}

/// What a shot does before its first frame.
enum class ShotStart : uint8_t {
    Straight,              ///< finds the player, then flies along its right direction (none without a player)
    StraightBeforeLookup,  ///< flies along its right direction, then finds the player
    Still,                 ///< finds the player and sets no velocity
};

/// What a shot does in every frame.
enum class ShotFlight : uint8_t {
    Carried,  ///< nothing: its body carries it
    Homing,   ///< steps towards the target
    Mixed,    ///< draws 1 or 2: 2 sets the straight velocity, 1 steps towards the target
};

/// Which player health class a shot hurts.
enum class HurtsHealth : uint8_t {
    PlayerHealth,   ///< the tutorials' player
    PlayerHealthM,  ///< the difficulty scenes' player
};

/// The constants that make one shot class.
struct EnemyShotKind {
    float lifetime = 1.0f;  ///< game seconds from the first frame to the end
    ShotStart start = ShotStart::Straight;
    ShotFlight flight = ShotFlight::Carried;
    HurtsHealth hurts = HurtsHealth::PlayerHealthM;
};

class EnemyShot : public rt::Component {
public:
    /// World units per second, for the velocity and for the homing step.
    float speed = 0.0f;
    /// Health taken from the player on contact.
    int32_t damage = 10;
    /// The shot's own body.
    rt::Ref<rt::Rigidbody2D> rb;

    void OnStart() override;
    void OnFrame() override;
    /// Hurts the touched object's player health of this class, if it has one, then vanishes whatever it touched.
    void OnTriggerEnter(rt::Collider& other) override;

protected:
    explicit EnemyShot(const EnemyShotKind& kind) : kind(kind) {}

private:
    friend void RegisterEnemies(rt::Registry& registry);  // the state dump lists the private fields too

    /// Finds the player and remembers where it stands; false when there is none.
    bool FindPlayer();
    /// Sets the body's velocity along the shot's right direction (its rotation alone) × speed.
    void FlyStraight();
    /// Moves straight towards `target` by at most speed × the frame's duration, never past it; z becomes 0.
    void StepTowardsTarget();
    rt::Routine Expire();

    EnemyShotKind kind;
    rt::Ref<rt::GameObject> player;  // the object tagged "Player" when the shot started
    rt::Vec2 target;                 // where the player stood then; (0, 0) without a player
    bool expiring = false;           // the lifetime routine has started
};

/// The tutorial enemy's shot: flies straight for 2 seconds and hurts PlayerHealth.
class EnemyBullet final : public EnemyShot {
public:
    EnemyBullet()
        : EnemyShot({.lifetime = 2.0f,
                     .start = ShotStart::Straight,
                     .flight = ShotFlight::Carried,
                     .hurts = HurtsHealth::PlayerHealth}) {}
};

/// The easy enemy's shot: flies straight for 1 second and hurts PlayerHealthM.
class EnmeyBulletE final : public EnemyShot {
public:
    EnmeyBulletE()
        : EnemyShot({.lifetime = 1.0f,
                     .start = ShotStart::Straight,
                     .flight = ShotFlight::Carried,
                     .hurts = HurtsHealth::PlayerHealthM}) {}
};

/// The medium enemy's shot: each frame at random flies straight or steps towards the player's first spot; 1 second;
/// hurts PlayerHealthM.
class EnmeyBulletM final : public EnemyShot {
public:
    EnmeyBulletM()
        : EnemyShot({.lifetime = 1.0f,
                     .start = ShotStart::Still,
                     .flight = ShotFlight::Mixed,
                     .hurts = HurtsHealth::PlayerHealthM}) {}
};

/// The hard enemy's shot: flies straight and homes on the player's first spot for 1 second; hurts PlayerHealthM.
class EnmeyBulletH final : public EnemyShot {
public:
    EnmeyBulletH()
        : EnemyShot({.lifetime = 1.0f,
                     .start = ShotStart::StraightBeforeLookup,
                     .flight = ShotFlight::Homing,
                     .hurts = HurtsHealth::PlayerHealthM}) {}
};
