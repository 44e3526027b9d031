/*
 * Steps through a stereo clip at the playback rate and blends the two nearest frames at each
 * position, so pitch and length change together.
 */
#include "platform/audio/resample.h"

#include <algorithm>
#include <cmath>

namespace rt {

std::vector<int16_t> ResampleStereo(const std::vector<int16_t>& samples, float rate, bool wraps) {
    const size_t frames = samples.size() / 2;
    if (frames == 0) return {};
    const double step = std::clamp(static_cast<double>(rate), 0.05, 8.0);
    const auto outFrames = static_cast<size_t>(std::ceil(static_cast<double>(frames) / step));
    std::vector<int16_t> out(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * step;
        const size_t a = std::min(static_cast<size_t>(position), frames - 1);
        // At rate 0.5, 3 frames become 6, read at 0 to 2.5; the last lies halfway from frame 2 to
        // frame 0 when wrapping, or repeats frame 2.
        const size_t b = a + 1 < frames ? a + 1 : (wraps ? 0 : a);
        const double t = position - static_cast<double>(a);
        for (size_t channel = 0; channel < 2; ++channel) {
            const double v = samples[a * 2 + channel] * (1.0 - t) + samples[b * 2 + channel] * t;
            out[i * 2 + channel] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

}  // namespace rt
