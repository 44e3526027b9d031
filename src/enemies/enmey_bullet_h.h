// The hard scene's enemy shot.
#pragma once

#include "enemies/enemy_shot.h"

/// Flies straight and homes on the player's first spot for 1 second; hurts PlayerHealthM.
class EnmeyBulletH final : public EnemyShot {
public:
    EnmeyBulletH()
        : EnemyShot({1.0f, ShotStart::StraightBeforeLookup, ShotFlight::Homing, HurtsHealth::PlayerHealthM}) {}
};
