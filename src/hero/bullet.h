// The shot whose flight depends on the scene: homing plus a straight start in the tutorials and the easy scene,
// random in the medium scene, straight in the hard scene and the match, none anywhere else.
#pragma once

#include "hero/player_shot.h"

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
