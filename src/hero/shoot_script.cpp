/*
 * Supplies what this gun does on top of GunScript: it fills in unset controls by name, starts with
 * a full magazine, and decides by scene what a shot does and by held weapon what a refill gives.
 */
#include "hero/shoot_script.h"

#include "catalogue/names.h"
#include "catalogue/scenes.h"
#include "hero/player_m.h"
#include "platform/core/runtime.h"
#include "sound/sound_managers.h"
#include "sound/sound_names.h"

#include <string>

void ShootScript::OnCreate() {
    rt::GameObject* button = GetRuntime().FindByName(catalogue::kShootJoystick);
    if (!shootButton && button) shootButton = button->GetComponent<ShootButton>();
    if (!shootingButton && button) shootingButton = button;
    if (!magazineText) {
        if (rt::GameObject* label = GetRuntime().FindByName(catalogue::kMagazineLabel))
            magazineText = label->GetComponent<rt::Text>();
    }
}

void ShootScript::OnStart() {
    magazine = magzineSize;
    timeBtwShots = startTimeBtwShots;
}

void ShootScript::MakeShot() {
    const std::string& scene = Scenes().Active().Name();
    const bool match = scene == catalogue::kMultiplayerName;
    // In other scenes no shot is made, but the sound below is still requested.
    if (match || scene == catalogue::kMainGameName || scene == catalogue::kMainGameMediumName ||
        scene == catalogue::kMainGameHardName)
        CloneShot();
    const std::string sound(sounds::kPistolShot);
    if (match) {
        if (auto* audio = GetRuntime().FindFirstActive<AudioMangerMulti>()) audio->Play(sound);
    } else if (auto* audio = GetRuntime().FindFirstActive<AudioManagerGameMAin>()) {
        audio->Play(sound);
    }
}

void ShootScript::Refill() {
    const PlayerM& player = *PlayerM::playerM;
    const bool pistol = player.gun1->ActiveSelf();
    // Later checks win: with gun1 and shotGun1 both active the magazine goes to 30, then to 120.
    // With none of the three holders active it keeps its count.
    if (pistol) magazine = kPistolRefill;
    if (!pistol && player.rifleHolder1->ActiveSelf()) magazine = kLongGunRefill;
    if (player.shotGun1->ActiveSelf()) magazine = kLongGunRefill;
}
