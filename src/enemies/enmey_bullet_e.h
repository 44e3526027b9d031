// The easy scene's enemy shot.
#pragma once

#include "enemies/enemy_shot.h"

/// Flies straight for 1 second and hurts PlayerHealthM.
class EnmeyBulletE final : public EnemyShot {
public:
    EnmeyBulletE() : EnemyShot({1.0f, ShotStart::Straight, ShotFlight::Carried, HurtsHealth::PlayerHealthM}) {}
};
