// The built-in player of `--autoplay`: steers the hero through the scene's own touch controls, as a thumb would. It
// runs right on the joystick (or the right arrow), jumps when the ground ends, a wall rises or a deadly square lies
// ahead, holds the fire button while an enemy is ahead, and runs through the crates in its way.
#pragma once

#include "platform/base/math.h"
#include "platform/core/system.h"

#include <string_view>

namespace rt {
class GameObject;
class Input;
}  // namespace rt

class AutoplayBot final : public rt::System {
public:
    /// How far ahead an enemy makes the bot fire, world units.
    static constexpr float kFireRange = 18.0f;
    /// Frames the jump button is held once pressed.
    static constexpr int kJumpHoldFrames = 12;

    void ReadInput(rt::Runtime& runtime) override;

private:
    // One finger of the bot: which control it holds, if any.
    struct Finger {
        int id;
        bool down = false;
    };
    static void Hold(rt::Input& input, Finger& finger, const rt::GameObject* control, bool on, rt::Vec2 offset = {});
    // What lies ahead of the player, from one pass over the scene's objects.
    struct Ahead {
        bool enemy = false;   // an enemy within firing range
        bool hazard = false;  // a deadly square close enough to jump now
    };
    [[nodiscard]] static Ahead LookAhead(rt::Runtime& runtime, rt::Vec3 player);

    Finger move{kFirstFinger};
    Finger jump{kFirstFinger + 1};
    Finger fire{kFirstFinger + 2};
    int jumpFrames = 0;  // frames the jump button has been held

    static constexpr int kFirstFinger = 1 << 21;
};
