// The built-in player of `--autoplay`: steers the hero through the scene's own touch controls, as two thumbs would.
// The left thumb holds the joystick to the right (or the right arrow). The right thumb serves FIRE and JUMP, one at a
// time: it lifts off one before it comes down on the other, takes a few frames to get there, and lifts when the
// control it holds vanishes under it (a reload hides FIRE), to press again once it is back. It jumps so that the
// jump's highest point comes over the next platform's edge, jumps deadly squares just before them and walls, holds
// FIRE while an enemy is ahead, and runs through the crates in its way.
#pragma once

#include "platform/base/math.h"
#include "platform/core/system.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace rt {
class Collider;
class GameObject;
class Input;
}  // namespace rt

class PlayerM;

class AutoplayBot final : public rt::System {
public:
    /// How far ahead an enemy makes the bot fire, world units.
    static constexpr float kFireRange = 18.0f;
    /// Frames the jump button is held once pressed.
    static constexpr int kJumpHoldFrames = 12;
    /// Frames the right thumb takes between lifting off a control and coming down on one (the same or the other).
    static constexpr int kThumbTravelFrames = 4;
    /// How close the player's front comes to a deadly square before the jump over it, world units.
    static constexpr float kHazardLead = 1.4f;
    /// The player stands when on the ground and moving up or down slower than this, world units per second.
    static constexpr float kStandingSpeed = 0.5f;
    /// How far under the feet the bot looks for the ground it stands on, world units.
    static constexpr float kFootReach = 0.1f;
    /// How far left of the player the look-ahead's physics query reaches beyond what the bot looks at (1 unit
    /// behind), world units: shapes' boxes keep the pose of the last step, and game code may have moved an object
    /// since (the platform generator and the pit under it jump a platform ahead at a time).
    static constexpr float kStaleReach = 32.0f;
    /// How far ahead of the player the look-ahead goes first, world units: past the firing range, the deadly
    /// square's lead and a jump's run to its highest point.
    static constexpr float kNearReach = 40.0f;

    void ReadInput(rt::Runtime& runtime) override;
    void SceneSwitched(rt::Runtime& runtime) override;

private:
    enum class Control { None, Move, Fire, Jump };
    // One thumb: its pointer, the control it is down on, and how long it has been there or in the air.
    struct Thumb {
        int id;
        Control on = Control::None;
        int frames = 0;  // frames down on `on`, or since the last lift
    };
    // Puts the thumb down on `control` (at its centre plus `offset`), or keeps it there and follows the control.
    static void Press(rt::Input& input, Thumb& thumb, Control which, const rt::GameObject& control,
                      rt::Vec2 offset = {});
    static void Lift(rt::Input& input, Thumb& thumb);

    // What lies ahead of the player, from one pass over the scene's objects.
    struct Ahead {
        bool enemy = false;                // an enemy within firing range
        std::optional<float> hazardLeft;   // the left edge of the nearest deadly square ahead on this level
        std::optional<float> groundRight;  // the right edge of the platform under the player
        std::optional<float> nextLeft;     // the left edge of the next platform ahead
    };
    [[nodiscard]] Ahead LookAhead(rt::Runtime& runtime, rt::Vec3 player);
    // The same over the shapes up to `reach` right of the player.
    [[nodiscard]] Ahead LookAhead(rt::Runtime& runtime, rt::Vec3 player, float reach);
    // Whether a jump started now clears what is ahead best.
    [[nodiscard]] static bool JumpDue(rt::Runtime& runtime, const PlayerM& player, const Ahead& ahead);
    void SteerRightThumb(rt::Input& input, bool jumpDue, bool enemy, const rt::GameObject* fireButton,
                         const rt::GameObject* jumpButton);

    // The scene's controls the bot uses, by name: every object of that name, found once per scene; each frame the
    // first of them that is active is the control, as a search by name would find it.
    enum ControlName { kStick, kArrow, kFireName, kJumpName, kControlNames };
    [[nodiscard]] const rt::GameObject* ControlNamed(ControlName name) const;
    void FindControls(rt::Runtime& runtime);
    // A control found: `object` is only read while `alive` has not expired (no owner is taken each frame).
    struct Found {
        std::weak_ptr<rt::GameObject> alive;
        const rt::GameObject* object;
    };
    std::array<std::vector<Found>, kControlNames> controls;
    bool controlsFound = false;

    std::vector<rt::Collider*> shapes;  // the look-ahead's query, kept between frames for its room

    Thumb left{kFirstFinger};
    Thumb right{kFirstFinger + 1};

    static constexpr int kFirstFinger = 1 << 21;
};
