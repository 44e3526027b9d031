// The multiplayer match's manager, played through by its guns.
#pragma once

#include "sound/sound_manager.h"
#include "sound/sound_names.h"

/// Plays "Theme" before its first frame.
class AudioMangerMulti final : public SoundManager {
public:
    AudioMangerMulti() : SoundManager(sounds::kTheme) {}
};
