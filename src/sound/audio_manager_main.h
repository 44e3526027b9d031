// The main menu's manager, played through by MainMenu's buttons.
#pragma once

#include "sound/sound_manager.h"
#include "sound/sound_names.h"

/// Plays "Themee" before its first frame.
class AudioManagerMain final : public SoundManager {
public:
    AudioManagerMain() : SoundManager(sounds::kThemee) {}
};
