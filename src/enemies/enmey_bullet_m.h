// The medium scene's enemy shot.
#pragma once

#include "enemies/enemy_shot.h"

/// Each frame at random flies straight or steps towards the player's first spot; 1 second; hurts PlayerHealthM.
class EnmeyBulletM final : public EnemyShot {
public:
    EnmeyBulletM() : EnemyShot({1.0f, ShotStart::Still, ShotFlight::Mixed, HurtsHealth::PlayerHealthM}) {}
};
