#include "sound/register_sound.h"

#include "platform/core/registry.h"
#include "sound/sound_managers.h"

void RegisterSound(rt::Registry& registry) {
    // `source` is set by the manager, so scene data cannot name it.
    RT_RECORD(Sound, RT_FIELD(name), RT_FIELD(clip), RT_FIELD(volume), RT_FIELD(pitch), RT_FIELD(loop),
              RT_FIELD(output));
    // The managers register alike; they differ in the theme name each constructor passes to
    // SoundManager.
    RT_COMPONENT(AudioManager, RT_FIELD(sound), RT_OPERATION(Play));
    RT_COMPONENT(AudioManagerGameMAin, RT_FIELD(sound), RT_OPERATION(Play));
    RT_COMPONENT(AudioManagerMain, RT_FIELD(sound), RT_OPERATION(Play));
    RT_COMPONENT(AudioMangerMulti, RT_FIELD(sound), RT_OPERATION(Play));
}
