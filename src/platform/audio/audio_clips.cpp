/*
 * Owns the clips in a map sorted by name; replacing a clip assigns into its existing entry, so a
 * pointer from Find then shows the new clip.
 */
#include "platform/audio/audio_clips.h"

namespace rt {

void AudioClips::Add(AudioClip clip) {
    // Copied first, because the move below may empty the clip's own name.
    const std::string name = clip.Name();
    clips.insert_or_assign(name, std::move(clip));
}

const AudioClip* AudioClips::Find(std::string_view name) const {
    const auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
}

std::vector<std::string> AudioClips::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips)
        out.push_back(name);
    return out;
}

void AudioClips::SynthesiseAll() const {
    for (const auto& [name, clip] : clips)
        (void)clip.Samples();
}

}  // namespace rt
