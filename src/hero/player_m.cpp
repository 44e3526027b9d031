/*
 * Runs the hero's frame in a fixed order: the stored weapon choice sets the holders, the look is
 * read back from those holders, and the ground test comes before the jump that depends on it.
 * Movement goes through the inherited RunAt, where a later call replaces an earlier one.
 */
#include "hero/player_m.h"

#include "catalogue/input.h"
#include "catalogue/prefs.h"
#include "catalogue/weapon.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/storage/preferences.h"

namespace {

void Switch(const rt::Ref<rt::GameObject>& object, bool on) {
    object->SetActive(on);
}

}  // namespace

void PlayerM::OnCreate() {
    playerM = this;
}

void PlayerM::OnFrame() {
    ShowWeapon();
    if (arrowL->ActiveInHierarchy() && arrowR) {
        const auto* input = GetRuntime().GetSystem<rt::Input>();
        RunAt(input ? input->GetAxis(catalogue::kHorizontalAxis) : 0.0f);
    }
    ShowLook(gun1->ActiveSelf() || rifleHolder1->ActiveSelf() || shotGun1->ActiveSelf() || knifeHolder1->ActiveSelf());
    TestGround();
    // Runs after the arrow axis, so with both controls active the joystick's value is the one that
    // stays.
    if (joyStcik->ActiveInHierarchy()) RunAt(joystick->Horizontal());
    Jump();
}

void PlayerM::ShowWeapon() {
    const auto weapon = catalogue::WeaponFromCode(Prefs().GetInt(catalogue::kWeapon.key, catalogue::kWeapon.fallback));
    // A code that gives no weapon leaves the holders and the icon untouched.
    if (!weapon) return;
    const catalogue::WeaponCode shown = catalogue::ShownInSinglePlayer(*weapon);
    Switch(gun1, shown == catalogue::WeaponCode::Pistol);
    Switch(rifleHolder1, shown == catalogue::WeaponCode::Rifle);
    Switch(shotGun1, shown == catalogue::WeaponCode::Shotgun);
    Switch(knifeHolder1, shown == catalogue::WeaponCode::Knife);
    switch (shown) {
        case catalogue::WeaponCode::Rifle:
            gunsImage->sprite = rifle;
            break;
        case catalogue::WeaponCode::Shotgun:
            gunsImage->sprite = sniper;
            break;
        case catalogue::WeaponCode::Knife:
            gunsImage->sprite = knife;
            break;
        default:
            gunsImage->sprite = pistol;
            break;
    }
}
