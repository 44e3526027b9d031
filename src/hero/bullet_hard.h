// The shot that flies straight, in any scene.
#pragma once

#include "hero/player_shot.h"

class BulletHard final : public PlayerShot {
public:
    void OnStart() override { FlyStraight(); }

protected:
    void Fly() override {}
};
