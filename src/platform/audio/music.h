// Looping themes written as scores and rendered by the instruments. Rendering wraps around the end of the loop, so
// notes that ring past the last bar sound on at the first: the loop is seamless by construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

/// One note of a score, in beats from the start of the loop.
struct ScoreNote {
    float beat = 0.0f;
    float beats = 0.5f;  ///< how long it is held, in beats
    int midiNote = 60;
    float velocity = 1.0f;  ///< 0..1
};

/// A drum hit, in beats from the start of the loop.
struct DrumHit {
    float beat = 0.0f;
    float velocity = 1.0f;
    bool open = false;  ///< hi-hats: an open hat rings longer
};

/// A whole theme: tempo, length and the parts.
struct ThemeScore {
    std::string name;
    float bpm = 120.0f;  ///< beats per minute
    int bars = 8;
    int beatsPerBar = 4;
    std::vector<ScoreNote> bass;
    std::vector<ScoreNote> chords;
    std::vector<ScoreNote> lead;
    std::vector<ScoreNote> arpeggio;
    std::vector<DrumHit> kicks;
    std::vector<DrumHit> snares;
    std::vector<DrumHit> hats;
    float leadEchoBeats = 0.75f;  ///< delay of the melody's echo, in beats
    uint32_t seed = 1;            ///< seeds the drums' noise

    /// Seconds per beat.
    [[nodiscard]] float BeatSeconds() const { return 60.0f / bpm; }
    /// Length of the loop, in seconds.
    [[nodiscard]] double Seconds() const { return static_cast<double>(bars) * beatsPerBar * BeatSeconds(); }
};

/// Length of a theme's loop, in frames.
[[nodiscard]] size_t ThemeFrames(const ThemeScore& score);
/// Renders a theme to interleaved 16-bit stereo, exactly ThemeFrames long.
[[nodiscard]] std::vector<int16_t> SynthesiseTheme(const ThemeScore& score);

}  // namespace rt
