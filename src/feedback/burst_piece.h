// One piece of a death burst: flies off, falls, fades and ends itself; a sprite with no body, so it touches nothing.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"

class BurstPiece : public rt::Component {
public:
    /// World units per second.
    rt::Vec2 velocity;
    /// Seconds of game time it lives.
    float life = 0.45f;

    /// Sends `count` pieces of `color` out from `at`, evenly round, in the active scene.
    static void Spray(rt::Runtime& runtime, rt::Vec2 at, rt::Color color, int count);

    void OnFrame() override;

private:
    float age = 0.0f;
};
