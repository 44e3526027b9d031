// The audio service: the clip library, the mixer groups with their exposed parameters, and every voice's state.
// Reached through runtime.GetSystem<rt::AudioMixer>().
//
//     auto* mixer = runtime.GetSystem<rt::AudioMixer>();
//     mixer->SetFloat("volume", -20.0f);  // decibels: 0 full, -80 silent; every group exposing "volume" follows
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clips.h"
#include "platform/audio/mixer_groups.h"
#include "platform/core/system.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AudioSource;

class AudioMixer : public System {
public:
    /// A mixer that plays `clips` through `backend`.
    AudioMixer(std::unique_ptr<AudioBackend> backend, AudioClips clips);
    ~AudioMixer() override;

    /// Sets an exposed parameter on every group that exposes it ("volume", decibels -80..20). False for a name no
    /// group exposes or a value that is not a finite number.
    bool SetFloat(std::string_view name, float value);
    /// Reads an exposed parameter; false for a name no group exposes.
    bool GetFloat(std::string_view name, float& out) const;

    [[nodiscard]] MixerGroups& Groups() { return groups; }
    [[nodiscard]] AudioClips& Clips() { return clips; }
    [[nodiscard]] const AudioClips& Clips() const { return clips; }
    [[nodiscard]] std::string_view BackendName() const { return backend->Name(); }

    /// Starts a voice from the beginning of its clip; an unknown clip writes an error line and plays nothing.
    void Play(AudioSource& source);
    /// Stops a voice and rewinds it.
    void Stop(AudioSource& source);
    /// Forgets a voice whose component ends.
    void Release(AudioSource& source);

    /// The clip names of the voices sounding now, in the order the voices first played.
    [[nodiscard]] std::vector<std::string> SoundingClips() const;
    /// The linear gain a voice is heard at now: its volume × its group's gain; 0 when it is not playing.
    [[nodiscard]] float OutputGain(const AudioSource& source) const;

    /// Advances every playing voice by the frame's real duration (sound does not follow the time scale):
    /// non-looping voices stop at their clip's end, looping ones wrap round.
    void ReadInput(Runtime& runtime) override;

private:
    struct Voice {
        std::weak_ptr<AudioSource> source;
        const AudioClip* clip = nullptr;
        float gain = 0.0f;  // as last given to the back end
        bool groupReported = false;
    };

    [[nodiscard]] float GainOf(const AudioSource& source) const;
    Voice& VoiceOf(AudioSource& source);
    void SyncGain(VoiceId id, Voice& voice, const AudioSource& source);

    AudioClips clips;
    MixerGroups groups;
    std::unique_ptr<AudioBackend> backend;
    std::map<VoiceId, Voice> voices;
    VoiceId nextVoice = 1;
};

}  // namespace rt
