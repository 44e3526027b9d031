// The tutorial scenes' manager, played through by ShootScriptTutorial and EnemyAIBrain.
#pragma once

#include "sound/sound_manager.h"
#include "sound/sound_names.h"

/// Plays "Theme" before its first frame.
class AudioManager final : public SoundManager {
public:
    AudioManager() : SoundManager(sounds::kTheme) {}
};
