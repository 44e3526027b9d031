// The tutorials' enemy shot.
#pragma once

#include "enemies/enemy_shot.h"

/// Flies straight for 2 seconds and hurts PlayerHealth.
class EnemyBullet final : public EnemyShot {
public:
    EnemyBullet() : EnemyShot({2.0f, ShotStart::Straight, ShotFlight::Carried, HurtsHealth::PlayerHealth}) {}
};
