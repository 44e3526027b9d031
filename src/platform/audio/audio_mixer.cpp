/*
 * Keeps playback state on each AudioSource and tells the back end what changes. Play looks up the
 * clip, gives the source a voice id when it has none and starts the voice; ReadInput then advances
 * positions, passes on changed gains and drops voices whose component has gone. Each Voice
 * remembers its last gain, so SetGain is sent only when the value differs.
 */
#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_source.h"
#include "platform/core/runtime.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

float ClampedPitch(float pitch) {
    // std::clamp would let NaN through, and the playback position would become NaN with it.
    // Infinities also fall back to normal speed, not to a limit.
    return std::isfinite(pitch) ? std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch) : 1.0f;
}

float ClampedVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

AudioMixer::AudioMixer(std::unique_ptr<AudioBackend> backend, AudioClips clips)
    : clips(std::move(clips)), backend(std::move(backend)) {}

AudioMixer::~AudioMixer() = default;

bool AudioMixer::SetFloat(std::string_view name, float value) {
    // Sounding voices pick the change up at the next ReadInput, when SyncGain compares gains.
    return groups.SetFloat(name, value);
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
    return groups.GetFloat(name, out);
}

float AudioMixer::GainOf(const AudioSource& source) const {
    // A group's gain can reach 10 at +20 dB, so it is capped to keep the product in the back end's
    // 0..1. Volume 0.5 gives 0.5 at +20 dB and 0.05 at -20 dB.
    return ClampedVolume(source.volume) * std::min(groups.Gain(source.mixerGroup), 1.0f);
}

AudioMixer::Voice& AudioMixer::VoiceOf(AudioSource& source) {
    if (source.voiceId == 0 || !voices.contains(source.voiceId)) {
        source.voiceId = nextVoice++;
        // The weak pointer lets ReadInput notice that the component has gone without keeping it
        // alive. shared_from_this needs the source to be owned by a shared_ptr.
        voices[source.voiceId].source = std::static_pointer_cast<AudioSource>(source.shared_from_this());
    }
    return voices[source.voiceId];
}

void AudioMixer::Play(AudioSource& source) {
    const AudioClip* clip = clips.Find(source.clip);
    if (!clip) {
        source.Logger().Error(source.GetObject().Path() + ": AudioSource: no audio clip named \"" + source.clip + "\"");
        // A failed Play also ends whatever the source was playing before.
        Stop(source);
        return;
    }
    Voice& voice = VoiceOf(source);
    // The flag lives in the voice, so replays don't repeat the error line until the voice is
    // released.
    if (!groups.HasGroup(source.mixerGroup) && !voice.groupReported) {
        source.Logger().Error(source.GetObject().Path() + ": AudioSource: no mixer group named \"" + source.mixerGroup +
                              "\"; it plays through " + std::string(MixerGroups::kMaster));
        voice.groupReported = true;
    }
    voice.clip = clip;
    voice.gain = GainOf(source);
    source.playing = true;
    source.time = 0.0f;
    backend->Start(source.voiceId, *clip, ClampedPitch(source.pitch), source.loop, voice.gain);
}

void AudioMixer::Stop(AudioSource& source) {
    source.playing = false;
    source.time = 0.0f;
    const auto it = voices.find(source.voiceId);
    if (it == voices.end()) return;
    // Matches the gain SyncGain works out for a stopped source, so no SetGain follows the Stop.
    it->second.gain = 0.0f;
    backend->Stop(source.voiceId);
}

void AudioMixer::Release(AudioSource& source) {
    source.playing = false;
    const auto it = voices.find(source.voiceId);
    if (it == voices.end()) return;
    backend->Release(source.voiceId);
    voices.erase(it);
    source.voiceId = 0;
}

std::vector<std::string> AudioMixer::SoundingClips() const {
    std::vector<std::string> out;
    for (const auto& [id, voice] : voices) {
        const auto source = voice.source.lock();
        if (source && !source->IsDestroyed() && source->playing && voice.clip) out.push_back(voice.clip->Name());
    }
    return out;
}

float AudioMixer::OutputGain(const AudioSource& source) const {
    const auto it = voices.find(source.voiceId);
    return it != voices.end() && source.playing ? it->second.gain : 0.0f;
}

void AudioMixer::SyncGain(VoiceId id, Voice& voice, const AudioSource& source) {
    const float gain = source.playing ? GainOf(source) : 0.0f;
    if (gain == voice.gain) return;
    voice.gain = gain;
    backend->SetGain(id, gain);
}

void AudioMixer::ReadInput(Runtime& runtime) {
    const double dt = runtime.GetClock().UnscaledDeltaTime();
    for (auto it = voices.begin(); it != voices.end();) {
        const auto source = it->second.source.lock();
        if (!source || source->IsDestroyed()) {
            backend->Release(it->first);
            it = voices.erase(it);
            continue;
        }
        Voice& voice = it->second;
        if (source->playing && voice.clip) {
            const double length = voice.clip->Seconds();
            double time = source->time + dt * ClampedPitch(source->pitch);
            if (time >= length) {
                if (source->loop && length > 0.0) {
                    // fmod keeps the overshoot, even past several loops: 2.5 s into a 1 s clip
                    // becomes 0.5 s. The length test above it avoids a division by zero, so an
                    // empty clip stops even when looping.
                    time = std::fmod(time, length);
                } else {
                    source->playing = false;  // the back end's copy ends by itself
                    time = 0.0;
                }
            }
            source->time = static_cast<float>(time);
        }
        SyncGain(it->first, voice, *source);
        ++it;
    }
}

}  // namespace rt
