// The hard scene's gun: a fixed magazine of 30, played through the difficulty scenes' sound manager.
#pragma once

#include "hero/fixed_magazine_gun.h"
#include "sound/audio_manager_game_main.h"

class ShootScriptHard final : public FixedMagazineGun<AudioManagerGameMAin> {};
