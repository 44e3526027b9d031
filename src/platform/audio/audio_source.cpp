/*
 * Passes playback requests to the runtime's AudioMixer, which keeps `playing` and `time` up to
 * date. Without a mixer, Play logs an error and Stop resets both fields itself.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/runtime.h"

namespace rt {

AudioMixer* AudioSource::Mixer() const {
    return GetRuntime().GetSystem<AudioMixer>();
}

void AudioSource::Play() {
    if (AudioMixer* mixer = Mixer()) {
        mixer->Play(*this);
    } else {
        Logger().Error(GetObject().Path() + ": AudioSource: no audio mixer in this runtime");
    }
}

void AudioSource::Stop() {
    if (AudioMixer* mixer = Mixer()) {
        mixer->Stop(*this);
    } else {
        playing = false;
        time = 0.0f;
    }
}

void AudioSource::OnCreate() {
    playing = false;
    time = 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    // Stopping rewinds, so a voice enabled again starts over, and only if playOnAwake is set.
    if (playing) Stop();
}

void AudioSource::OnDestroy() {
    if (AudioMixer* mixer = Mixer()) mixer->Release(*this);
}

}  // namespace rt
