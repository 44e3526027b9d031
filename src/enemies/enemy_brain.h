// An enemy's brain: turns the enemy to face a near player and fires its shot template at a fixed interval,
// whatever the distance. The one implementation behind EnemyAIBrain (tutorials) and the three difficulty brains,
// which differ only in the sound manager that plays the shot.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

namespace rt {
class Registry;
}

class AudioManager;
class AudioManagerGameMAin;

template <class SoundManagerClass>
class EnemyBrain : public rt::Component {
public:
    /// The object tagged "Player", looked up before the first frame (a scene value is replaced).
    rt::Ref<rt::GameObject> player;
    /// Seconds between shots.
    float startTimeBtwShots = 0.0f;
    /// The shot to clone.
    rt::Template projectTile;
    /// The muzzle: shots are cloned at its world position with its world rotation.
    rt::Ref<rt::GameObject> shootingPoint;
    /// Firing is on (set before the first frame; the tutorial's second enemy turns it off).
    bool shooti = false;

    /// Players nearer than this (world units, strictly) turn the enemy towards them.
    static constexpr float kTurningRange = 20.0f;

    void OnStart() override;
    void OnFrame() override;

private:
    friend void RegisterEnemies(rt::Registry& registry);  // the state dump lists the private fields too

    void Turn();
    void Fire();
    /// Mirrors the enemy by its own scale (rotation untouched) and toggles the facing.
    void Flip();

    float timeBtwShots = 0.0f;  // seconds until the next shot
    bool facingRight = false;   // a new enemy faces left
};

extern template class EnemyBrain<AudioManager>;
extern template class EnemyBrain<AudioManagerGameMAin>;
