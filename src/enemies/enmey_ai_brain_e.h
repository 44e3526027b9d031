// The easy scene's enemy brain.
#pragma once

#include "enemies/enemy_brain.h"
#include "sound/audio_manager_game_main.h"

/// Faces a player nearer than 20 units and fires at an interval; the shot sound plays through AudioManagerGameMAin.
class EnmeyAiBrainE final : public EnemyBrain<AudioManagerGameMAin> {};
