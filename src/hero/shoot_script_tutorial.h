// The tutorials' gun: a fixed magazine of 30, played through the tutorial scenes' sound manager.
#pragma once

#include "hero/fixed_magazine_gun.h"
#include "sound/audio_manager.h"

class ShootScriptTutorial final : public FixedMagazineGun<AudioManager> {};
