// Clips the audio tests play: a 0.45 s "Shot", a 0.06 s "Click" and a 2 s "Loop", quiet sine tones.
#pragma once

#include "platform/audio/audio_clips.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace rt::testing {

// Builds short sine clips for the audio tests. ToneClip fixes the frame count at once but hands
// the clip a function that renders the samples, which captures its inputs by value so that it
// stays usable after ToneClip returns. AddTestClips fills a set that already exists, such as a
// mixer's, and TestClips returns a new one.
inline AudioClip ToneClip(const char* name, double seconds, double hertz) {
    const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
    return AudioClip(name, frames, [frames, hertz] {
        std::vector<int16_t> samples(frames * AudioClip::kChannels);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / AudioClip::kSampleRate;
            // A peak of 8000 is about a quarter of the int16_t range, so the cast cannot overflow.
            const auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * hertz * t));
            for (int c = 0; c < AudioClip::kChannels; ++c)
                samples[i * AudioClip::kChannels + c] = v;
        }
        return samples;
    });
}

inline void AddTestClips(AudioClips& clips) {
    clips.Add(ToneClip("Shot", 0.45, 220.0));
    clips.Add(ToneClip("Click", 0.06, 1760.0));
    clips.Add(ToneClip("Loop", 2.0, 440.0));
}

inline AudioClips TestClips() {
    AudioClips clips;
    AddTestClips(clips);
    return clips;
}

}  // namespace rt::testing
