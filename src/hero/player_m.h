// The single-player hero's controller in the difficulty scenes: shows the equipped weapon, moves the body from the
// arrow controls or the joystick, and jumps once per press of the jump button while near the ground.
#pragma once

#include "hero/player_runner.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class PlayerM : public PlayerRunner {
public:
    /// The pistol's extra holders that crates switch on (the primary, `gun1`, is the shared controller's).
    rt::Ref<rt::GameObject> gunholder2, gunHolder3, gunHolder4;
    /// The other weapons' holders: primary, then the extras.
    rt::Ref<rt::GameObject> rifleHolder1, rifleHolder2, rifleHolder3, rifleHolder4;
    rt::Ref<rt::GameObject> shotGun1, shotGun2, shotGun3, shotGun4;
    rt::Ref<rt::GameObject> knifeHolder1, knifeHolder2, knifeHolder3, knifeHolder4;
    /// The most recently created controller; never cleared.
    static inline rt::Keep<PlayerM> playerM;
    /// The arrow controls ("ArrowLeft", "ArrowRight") and the joystick's object ("Fixed Joystick").
    rt::Ref<rt::GameObject> arrowL, arrowR, joyStcik;
    /// The weapon icon and the pictures it shows for each weapon (the shotgun's is `sniper`).
    rt::Ref<rt::Image> gunsImage;
    rt::UiShape rifle = rt::UiShape::Rect, pistol = rt::UiShape::Rect, knife = rt::UiShape::Rect,
                sniper = rt::UiShape::Rect;

    /// Added to the y velocity by a jump, world units per second.
    static constexpr float kJumpSpeed = 8.0f;

    PlayerM() : PlayerRunner(kJumpSpeed) {}

    /// Does nothing; kept for the controls that name it.
    void moveRight() {}

    void OnCreate() override;
    void OnFrame() override;

private:
    void ShowWeapon();
};
