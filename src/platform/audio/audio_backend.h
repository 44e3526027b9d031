// Where voices are heard. The mixer keeps every voice's state (playing, position, loops) itself and tells a back
// end only what to start, stop and how loud; the back end makes it audible, or not.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

class AudioClip;

/// Identifies one voice for the life of the mixer; never 0.
using VoiceId = uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts a voice from the clip's beginning, replacing whatever it played. `pitch` is the playback rate,
    /// `gain` the linear level 0..1.
    virtual void Start(VoiceId voice, const AudioClip& clip, float pitch, bool loop, float gain) = 0;
    /// Stops a voice.
    virtual void Stop(VoiceId voice) = 0;
    /// Changes a voice's linear level 0..1 while it plays.
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// Forgets a voice whose component has ended.
    virtual void Release(VoiceId voice) = 0;
    /// A short name for logs and tests ("silent", "sdl_mixer").
    [[nodiscard]] virtual std::string_view Name() const = 0;
};

}  // namespace rt
