// The clip library: clip names to clips. Voices name their clip; the mixer looks it up here.
#pragma once

#include "platform/audio/audio_clip.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AudioClips {
public:
    /// Adds or replaces a clip under its name.
    void Add(AudioClip clip);
    /// The clip of that exact name, or nullptr.
    [[nodiscard]] const AudioClip* Find(std::string_view name) const;
    /// Every clip name, sorted.
    [[nodiscard]] std::vector<std::string> Names() const;
    /// Synthesises every clip now (windowed runs do this at start so the first play does not stall).
    void SynthesiseAll() const;

private:
    std::map<std::string, AudioClip, std::less<>> clips;
};

}  // namespace rt
