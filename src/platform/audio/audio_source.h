// A playback voice on a scene object: a clip, its volume, pitch, loop flag and mixer group.
//
// Scene files and game code set the fields; Play() starts the clip from its beginning (a replay restarts it),
// Stop() ends it. The mixer advances `time` every frame by the frame's real duration, so headless runs and state
// dumps show what would sound. A voice stops when its object is switched off.
#pragma once

#include "platform/core/component.h"

#include <cstdint>
#include <string>

namespace rt {

class AudioMixer;

class AudioSource : public Component {
public:
    /// Slowest and fastest playback rates; pitches outside are clamped.
    static constexpr float kMinPitch = 0.1f;
    static constexpr float kMaxPitch = 3.0f;

    std::string clip;          ///< name of a clip in the mixer's clip library
    float volume = 1.0f;       ///< 0..1, clamped
    float pitch = 1.0f;        ///< playback rate: 2 plays twice as fast, an octave up
    bool loop = false;         ///< start again at the end
    bool playOnAwake = false;  ///< play whenever the object becomes active
    std::string mixerGroup;    ///< the mixer group it plays through; empty for Master

    /// State kept by the mixer (dumped; values given in scene data are replaced when the voice is created).
    bool playing = false;  ///< sounding now
    float time = 0.0f;     ///< playback position, in seconds of the clip

    /// Starts the clip from its beginning. An unknown clip name writes an error line and plays nothing.
    void Play();
    /// Stops playback and rewinds.
    void Stop();
    /// True while the clip sounds.
    [[nodiscard]] bool IsPlaying() const { return playing; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioMixer;

    [[nodiscard]] AudioMixer* Mixer() const;

    uint32_t voiceId = 0;  // given by the mixer on the first play
};

}  // namespace rt
