// The tutorials' enemy brain.
#pragma once

#include "enemies/enemy_brain.h"
#include "sound/audio_manager.h"

/// Faces a player nearer than 20 units and fires at an interval; the shot sound plays through AudioManager.
class EnemyAIBrain final : public EnemyBrain<AudioManager> {};
