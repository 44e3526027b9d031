// The scenes' sound managers: one per scene family, each the shared SoundManager with the theme it plays before its
// first frame. The guns and enemy brains of a family play their shots through its manager. The class names are the
// ones the scenes use.
#pragma once

#include "sound/sound_manager.h"
#include "sound/sound_names.h"

/// The tutorials' manager (ShootScriptTutorial, EnemyAIBrain): plays "Theme".
class AudioManager final : public SoundManager {
public:
    AudioManager() : SoundManager(sounds::kTheme) {}
};

/// The three runs' manager (their guns and enemy brains): plays "Themee".
class AudioManagerGameMAin final : public SoundManager {
public:
    AudioManagerGameMAin() : SoundManager(sounds::kThemee) {}
};

/// The main menu's manager (MainMenu's buttons): plays "Themee".
class AudioManagerMain final : public SoundManager {
public:
    AudioManagerMain() : SoundManager(sounds::kThemee) {}
};

/// The match's manager (its guns): plays "Theme".
class AudioMangerMulti final : public SoundManager {
public:
    AudioMangerMulti() : SoundManager(sounds::kTheme) {}
};
