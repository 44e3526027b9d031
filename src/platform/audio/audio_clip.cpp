/*
 * Builds a clip's samples lazily: the first Samples() call runs the synthesiser and caches the
 * result, and later calls return the same vector.
 */
#include "platform/audio/audio_clip.h"

#include <stdexcept>

namespace rt {

AudioClip::AudioClip(std::string name, size_t frames, Synthesiser synthesise)
    : name(std::move(name)), frames(frames), synthesise(std::move(synthesise)) {}

const std::vector<int16_t>& AudioClip::Samples() const {
    if (!samples) {
        std::vector<int16_t> made = synthesise ? synthesise() : std::vector<int16_t>{};
        // Checked before caching, so a wrong length leaves the clip unsynthesised. A clip of 100
        // frames needs 200 samples.
        if (made.size() != frames * kChannels)
            throw std::logic_error("audio clip \"" + name + "\" was synthesised with " + std::to_string(made.size()) +
                                   " samples, expected " + std::to_string(frames * kChannels));
        samples = std::move(made);
    }
    return *samples;
}

}  // namespace rt
