// The single-player hero's controller in the difficulty scenes: shows the equipped weapon, moves the body from the
// arrow controls or the joystick, and jumps once per press of the jump button while near the ground.
#pragma once

#include "hero/joy_button.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"

class PlayerM : public rt::Component {
public:
    /// Shown while no primary holder is active, and while one is.
    rt::Ref<rt::GameObject> h, a;
    /// The pistol holders: primary, then the extras crates switch on.
    rt::Ref<rt::GameObject> gun1, gunholder2, gunHolder3, gunHolder4;
    rt::Ref<rt::GameObject> rifleHolder1, rifleHolder2, rifleHolder3, rifleHolder4;
    rt::Ref<rt::GameObject> shotGun1, shotGun2, shotGun3, shotGun4;
    rt::Ref<rt::GameObject> knifeHolder1, knifeHolder2, knifeHolder3, knifeHolder4;
    /// The most recently created controller; never cleared.
    static inline rt::Keep<PlayerM> playerM;
    /// The arrow controls ("ArrowLeft", "ArrowRight") and the joystick's object ("Fixed Joystick").
    rt::Ref<rt::GameObject> arrowL, arrowR, joyStcik;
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
    /// The weapon icon and the pictures it shows for each weapon (the shotgun's is `sniper`).
    rt::Ref<rt::Image> gunsImage;
    rt::UiShape rifle = rt::UiShape::Rect, pistol = rt::UiShape::Rect, knife = rt::UiShape::Rect,
                sniper = rt::UiShape::Rect;
    /// A jump has been made since the jump button was last released.
    bool jump = false;
    /// The joystick that gives the horizontal value.
    rt::Ref<rt::Joystick> joystick;

    /// The ground test's radius around `groundCheck`, world units.
    static constexpr float kGroundRadius = 1.0f;
    /// Added to the y velocity by a jump, world units per second.
    static constexpr float kJumpSpeed = 8.0f;

    /// Does nothing; kept for the controls that name it.
    void moveRight() {}

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void ShowWeapon();
    void SetX(float value);
};
