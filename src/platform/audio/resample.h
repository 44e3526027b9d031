// Pitched copies of clips: a voice's pitch is its playback rate, made by resampling the clip's samples.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

/// Resamples interleaved 16-bit stereo by `rate` (2 plays twice as fast, an octave up) with linear
/// interpolation. With `wraps`, the last frame blends towards the first (looping clips). Rates are clamped to
/// 0.05..8; the result has ceil(frames / rate) frames.
[[nodiscard]] std::vector<int16_t> ResampleStereo(const std::vector<int16_t>& samples, float rate, bool wraps);

}  // namespace rt
