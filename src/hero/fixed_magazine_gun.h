// A gun with a fixed magazine of 30 that makes its shot in any scene and refills by adding 30 rounds; `Manager` is
// the sound manager class that plays its shot. ShootScriptHard, ShootingScriptM and ShootScriptTutorial are these.
#pragma once

#include "hero/gun_script.h"
#include "platform/core/runtime.h"
#include "sound/sound_names.h"

template <class Manager>
class FixedMagazineGun : public GunScript {
public:
    /// The magazine's size, and what a reload adds.
    static constexpr int32_t kMagazine = 30;

    void OnStart() override {
        magzineSize = kMagazine;
        magazine = kMagazine;
        timeBtwShots = startTimeBtwShots;
    }

protected:
    void MakeShot() override {
        CloneShot();
        if (auto* audio = GetRuntime().template FindFirstActive<Manager>())
            audio->Play(std::string(sounds::kPistolShot));
    }
    void Refill() override { magazine += kMagazine; }
};
