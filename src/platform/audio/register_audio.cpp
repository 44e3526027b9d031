#include "platform/audio/register_audio.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/registry.h"

namespace rt {

void RegisterAudio(Registry& registry) {
    RT_COMPONENT(AudioSource, RT_FIELD(clip), RT_FIELD(volume), RT_FIELD(pitch), RT_FIELD(loop), RT_FIELD(playOnAwake),
                 RT_FIELD(mixerGroup), RT_FIELD(playing), RT_FIELD(time), RT_OPERATION(Play), RT_OPERATION(Stop));
}

std::unique_ptr<AudioMixer> MakeAudioMixer(Log& log, bool headless) {
    // The clips come from the game (and tests), which add them to Clips() once the mixer exists.
    if (headless) return std::make_unique<AudioMixer>(std::make_unique<SilentBackend>(), AudioClips{});
    return std::make_unique<AudioMixer>(std::make_unique<SdlMixerBackend>(log), AudioClips{});
}

}  // namespace rt
