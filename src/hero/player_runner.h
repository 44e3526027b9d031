// What the two player controllers share: the look by whether a gun is held, the ground test around the ground-check
// point, the horizontal speed set from a control's value, and one jump per press of the jump button. PlayerM (the
// difficulty scenes) and Playerr (the tutorials) differ only in their jump impulse and in what else they do.
#pragma once

#include "hero/press_state_button.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/joystick.h"

class PlayerRunner : public rt::Component {
public:
    /// Shown while no gun is held, and while one is.
    rt::Ref<rt::GameObject> h, a;
    /// The pistol's primary holder.
    rt::Ref<rt::GameObject> gun1;
    /// Horizontal speed at full deflection, world units per second.
    float runSpeed = 5.0f;
    /// The own body, fetched before the first frame.
    rt::Ref<rt::Rigidbody2D> rb;
    /// The jump button's press state.
    rt::Ref<JoyButton> joy;
    /// The layers that count as ground.
    rt::LayerMask whatIsGround;
    /// Result of the last ground test.
    bool onGround = false;
    /// Where the ground test is made.
    rt::Ref<rt::GameObject> groundCheck;
    /// A jump has been made since the jump button was last released.
    bool jump = false;
    /// The joystick that gives the horizontal value.
    rt::Ref<rt::Joystick> joystick;

    /// The ground test's radius around `groundCheck`, world units.
    static constexpr float kGroundRadius = 1.0f;

    /// Fetches the own body into `rb`.
    void OnStart() override;

protected:
    /// `jumpSpeed`: what a jump adds to the y velocity, world units per second.
    explicit PlayerRunner(float jumpSpeed) : jumpSpeed(jumpSpeed) {}

    /// Shows `a` and hides `h` while `armed`, the other way round otherwise.
    void ShowLook(bool armed);
    /// `onGround` ← whether a shape on the `whatIsGround` layers lies within kGroundRadius of `groundCheck`.
    void TestGround();
    /// x velocity ← `value` × `runSpeed`; the y velocity stays.
    void RunAt(float value);
    /// Jumps once per press while on the ground; a release allows the next jump.
    void Jump();

private:
    float jumpSpeed;
};
