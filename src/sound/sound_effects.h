// The game's short effects, synthesised in code: a pistol shot and a button click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

/// Length of the pistol shot, in frames (0.45 s).
[[nodiscard]] size_t PistolShotFrames();
/// A punchy gunshot: a bright noise crack with a fast decay, a body of darker noise, a low thump and a short tail.
[[nodiscard]] std::vector<int16_t> SynthesisePistolShot();

/// Length of the button click, in frames (0.06 s).
[[nodiscard]] size_t ButtonClickFrames();
/// A short, soft interface click: two high partials and a tick of noise.
[[nodiscard]] std::vector<int16_t> SynthesiseButtonClick();

}  // namespace sounds
