// A named piece of 16-bit stereo sound. Its length is known up front; its samples are synthesised on first use, so
// headless runs that only track voices never pay for synthesis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class AudioClip {
public:
    /// Frames per second of every clip.
    static constexpr int kSampleRate = 44100;
    /// Samples per frame (left, right).
    static constexpr int kChannels = 2;

    using Synthesiser = std::function<std::vector<int16_t>()>;

    /// A clip of `frames` frames whose samples `synthesise` returns (interleaved left/right, 2 × frames values).
    AudioClip(std::string name, size_t frames, Synthesiser synthesise);

    [[nodiscard]] const std::string& Name() const { return name; }
    /// Length in frames.
    [[nodiscard]] size_t Frames() const { return frames; }
    /// Length in seconds.
    [[nodiscard]] double Seconds() const { return static_cast<double>(frames) / kSampleRate; }
    /// Interleaved left/right samples, synthesised on first call. Throws std::logic_error when the synthesiser
    /// returns a length other than the one announced.
    [[nodiscard]] const std::vector<int16_t>& Samples() const;
    /// True once the samples exist.
    [[nodiscard]] bool IsSynthesised() const { return samples.has_value(); }

private:
    std::string name;
    size_t frames;
    Synthesiser synthesise;
    mutable std::optional<std::vector<int16_t>> samples;  // filled by the first Samples()
};

}  // namespace rt
