// The back end of windowed runs: SDL_mixer, one mixing channel per voice. The device opens on the first sound; when
// no device can be opened it logs one information line and stays silent.
#pragma once

#include "platform/audio/audio_backend.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace rt {

class Log;

class SdlMixerBackend final : public AudioBackend {
public:
    /// `log` receives the one line written when no audio device can be opened; it must outlive the back end.
    explicit SdlMixerBackend(Log& log);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    void Start(VoiceId voice, const AudioClip& clip, float pitch, bool loop, float gain) override;
    void Stop(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;
    void Release(VoiceId voice) override;
    [[nodiscard]] std::string_view Name() const override;

    /// True once the device is open.
    [[nodiscard]] bool IsOpen() const { return state == DeviceState::Open; }
    /// Number of SDL_mixer channels sounding now (0 when the device is not open).
    [[nodiscard]] int SoundingChannels() const;

private:
    enum class DeviceState { Closed, Open, Unavailable };
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    // A clip resampled to one pitch, and the SDL_mixer chunk that plays from its samples.
    struct PitchedCopy {
        std::vector<int16_t> samples;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    };

    bool EnsureOpen();
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch, bool loop);
    int ChannelFor(VoiceId voice);

    Log& log;
    DeviceState state = DeviceState::Closed;
    std::map<std::pair<std::string, int>, PitchedCopy> copies;  // by clip name and pitch in hundredths
    std::map<VoiceId, int> channels;
    std::vector<int> freeChannels;
    int allocatedChannels = 0;
};

}  // namespace rt
