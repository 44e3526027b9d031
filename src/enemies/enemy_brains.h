// The enemies' brains, one per scene family: each faces a player nearer than 20 units and fires at an interval
// (EnemyBrain); they differ only in the sound manager that plays the shot. The class names are the ones the scenes
// use.
#pragma once

#include "enemies/enemy_brain.h"
#include "sound/sound_managers.h"

/// The second tutorial's enemy brain; its shot sound plays through AudioManager.
class EnemyAIBrain final : public EnemyBrain<AudioManager> {};
/// The easy run's enemy brain; its shot sound plays through AudioManagerGameMAin.
class EnmeyAiBrainE final : public EnemyBrain<AudioManagerGameMAin> {};
/// The medium run's enemy brain, as the easy one.
class ENmeyAIBrainM final : public EnemyBrain<AudioManagerGameMAin> {};
/// The hard run's enemy brain, as the easy one.
class EnmeyAIBrainH final : public EnemyBrain<AudioManagerGameMAin> {};
