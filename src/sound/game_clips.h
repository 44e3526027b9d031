// The game's sounds, synthesised in code so that the repository holds no audio files: "PistolShot", "ButtonCicck",
// and the two looping themes "Theme" and "Themee".
#pragma once

#include "platform/audio/audio_clips.h"
#include "platform/audio/music.h"

namespace sounds {

/// "Theme": A minor at 140 beats per minute, 8 bars (13.7 s); a driving bass, chord stabs and a hook.
[[nodiscard]] rt::ThemeScore ActionTheme();
/// "Themee": E minor at 150 beats per minute, 8 bars (12.8 s); four-on-the-floor, a gallop bass and an arpeggio.
[[nodiscard]] rt::ThemeScore MenuTheme();

/// Adds the game's four clips to a clip library (synthesised on first use).
void AddGameClips(rt::AudioClips& clips);

}  // namespace sounds
