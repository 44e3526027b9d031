// The shot that draws its flight at random in any scene: 1 homes, 2 flies straight. The draw is logged.
#pragma once

#include "hero/player_shot.h"

class BulletM final : public PlayerShot {
public:
    /// 1 homes, 2 flies straight.
    int32_t rand = 0;

    void OnStart() override;

protected:
    void Fly() override;
};
