// The gun script of the difficulty scenes and the match: finds its controls by name when they are not wired, makes
// shots only in the scenes with enemies to hit, and refills by the kind of gun the player holds. In the match, a
// copy of another player's gun takes no input: the networked body that carries it clears `takesInput`, and the
// copy stops reading the one fire button the scene's guns share (the button stays with the local player's gun).
#pragma once

#include "hero/gun_script.h"

class ShootScript final : public GunScript {
public:
    /// Rounds a pistol holds after a reload, and a rifle or shotgun.
    static constexpr int32_t kPistolRefill = 30;
    static constexpr int32_t kLongGunRefill = 120;
    /// False on a copy of another player's gun: it then never reads the fire button.
    bool takesInput = true;

    /// Looks up the fire button, its object and the magazine label by name, each only when unset.
    void OnCreate() override;
    void OnStart() override;

protected:
    void MakeShot() override;
    void Refill() override;
    [[nodiscard]] bool CanReadButton() const override { return takesInput && static_cast<bool>(shootButton); }
};
