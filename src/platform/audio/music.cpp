/*
 * Renders a ThemeScore to 16-bit stereo samples. Each part is played into its own loop-length
 * buffer, so its level can be set separately, and the buffers are then mixed and converted to PCM.
 * BeatClock places every part from the same beat length, which keeps them aligned.
 */
#include "platform/audio/music.h"

#include "platform/audio/instruments.h"
#include "platform/audio/synth.h"

#include <cmath>

namespace rt {

namespace {

// Relative levels of the parts before the mix is normalised.
constexpr float kBassLevel = 0.42f;
constexpr float kChordLevel = 0.11f;
constexpr float kLeadLevel = 0.24f;
constexpr float kLeadEchoFeedback = 0.32f;
constexpr float kArpeggioLevel = 0.09f;
constexpr float kKickLevel = 0.85f;
constexpr float kSnareLevel = 0.42f;
constexpr float kHatLevel = 0.16f;

class BeatClock {
public:
    explicit BeatClock(const ThemeScore& score) : beatSeconds(score.BeatSeconds()) {}
    [[nodiscard]] size_t Frame(float beat) const {
        // Each position is rounded from the loop's start, so rounding errors don't build up from
        // note to note.
        return static_cast<size_t>(std::lround(beat * beatSeconds * synth::kSampleRate));
    }
    [[nodiscard]] float Seconds(float beats) const { return beats * beatSeconds; }

private:
    float beatSeconds;
};

instruments::NoteOn ToNote(const BeatClock& clock, const ScoreNote& n, float pan) {
    return {clock.Frame(n.beat), clock.Seconds(n.beats), static_cast<float>(n.midiNote), n.velocity, pan};
}

}  // namespace

size_t ThemeFrames(const ThemeScore& score) {
    // SynthesiseTheme sizes its buffers with this too. Eight bars of four beats at 120 bpm last 16
    // s.
    return static_cast<size_t>(std::lround(score.Seconds() * synth::kSampleRate));
}

std::vector<int16_t> SynthesiseTheme(const ThemeScore& score) {
    const size_t frames = ThemeFrames(score);
    const BeatClock clock(score);
    auto part = [frames] { return synth::StereoBuffer(frames, true); };

    synth::StereoBuffer bass = part();
    for (const ScoreNote& n : score.bass)
        instruments::Bass(bass, ToNote(clock, n, 0.0f));

    synth::StereoBuffer chords = part();
    for (const ScoreNote& n : score.chords)
        instruments::ChordVoice(chords, ToNote(clock, n, 0.0f));

    // The melody, slightly right of centre, with a ping-pong echo.
    synth::StereoBuffer lead = part();
    for (const ScoreNote& n : score.lead)
        instruments::Lead(lead, ToNote(clock, n, 0.1f));
    synth::StereoBuffer echoes = part();
    // Has to follow the lead loop, because the echoes are made from the finished melody. At 120
    // bpm, 0.75 beats is a delay of 0.375 s.
    echoes.AddEchoes(lead, clock.Frame(score.leadEchoBeats), kLeadEchoFeedback, 3);

    // The arpeggio alternates sides.
    synth::StereoBuffer arpeggio = part();
    for (size_t i = 0; i < score.arpeggio.size(); ++i)
        instruments::Pluck(arpeggio, ToNote(clock, score.arpeggio[i], i % 2 == 0 ? -0.5f : 0.5f));

    synth::StereoBuffer drums = part();
    for (const DrumHit& hit : score.kicks)
        instruments::Kick(drums, clock.Frame(hit.beat), hit.velocity * kKickLevel);
    // One counter runs through the snares and then the hats, giving each hit its own seed. With
    // seed 1 and 8 snares, the first hat gets 9, so adding a snare changes the noise of the hats.
    uint32_t seed = score.seed;
    for (const DrumHit& hit : score.snares)
        instruments::Snare(drums, clock.Frame(hit.beat), hit.velocity * kSnareLevel, seed++);
    for (const DrumHit& hit : score.hats)
        instruments::HiHat(drums, clock.Frame(hit.beat), hit.velocity * kHatLevel, hit.open, seed++);

    synth::StereoBuffer mix = part();
    mix.Mix(bass, kBassLevel);
    mix.Mix(chords, kChordLevel);
    mix.Mix(lead, kLeadLevel);
    mix.Mix(echoes, kLeadLevel);
    mix.Mix(arpeggio, kArpeggioLevel);
    // Drum levels were already applied to each hit's velocity above, so the buffer goes in
    // unscaled.
    mix.Mix(drums, 1.0f);
    return synth::ToPcm(mix, 0.89f);
}

}  // namespace rt
