// A gun with a fixed magazine of 30 that makes its shot in any scene and refills by adding 30 rounds; `Manager` is
// the sound manager class that plays its shot. The medium and hard runs' guns and the tutorials' gun are these, at
// the end of this file (ShootingScriptM, ShootScriptHard, ShootScriptTutorial: the names the scenes use).
#pragma once

#include "hero/gun_script.h"
#include "platform/core/runtime.h"
#include "sound/sound_managers.h"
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

/// The medium run's gun; its shot sound plays through AudioManagerGameMAin.
class ShootingScriptM final : public FixedMagazineGun<AudioManagerGameMAin> {};
/// The hard run's gun; its shot sound plays through AudioManagerGameMAin.
class ShootScriptHard final : public FixedMagazineGun<AudioManagerGameMAin> {};
/// The tutorials' gun; its shot sound plays through AudioManager.
class ShootScriptTutorial final : public FixedMagazineGun<AudioManager> {};
