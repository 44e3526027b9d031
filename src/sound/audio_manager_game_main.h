// The single-player difficulty scenes' manager, played through by their guns and enemy brains.
#pragma once

#include "sound/sound_manager.h"
#include "sound/sound_names.h"

/// Plays "Themee" before its first frame.
class AudioManagerGameMAin final : public SoundManager {
public:
    AudioManagerGameMAin() : SoundManager(sounds::kThemee) {}
};
