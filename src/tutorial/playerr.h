// The player's controller in the two tutorial scenes: the shared controller reduced to the joystick, a look that
// follows the pistol alone and a lower jump; it reports the tutorial progress counter to the progress component.
#pragma once

#include "hero/player_runner.h"
#include "platform/core/ref.h"
#include "progress/saving_numbers.h"

#include <cstdint>

class Playerr : public PlayerRunner {
public:
    /// The tutorial progress counter; each tutorial enemy's death adds 1.
    int32_t currentTlevel = 0;
    /// The progress component that receives `currentTlevel` every frame; optional.
    rt::Ref<SavingNumbers> savingNum;

    /// Added to the y velocity by a jump, world units per second.
    static constexpr float kJumpSpeed = 6.0f;

    Playerr() : PlayerRunner(kJumpSpeed) {}

    /// Reports the counter, shows the look by `gun1`, tests the ground, runs by the joystick and jumps.
    void OnFrame() override;
};
