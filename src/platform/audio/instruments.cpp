/*
 * Renders notes and drum hits frame by frame into the caller's buffer. Pitched voices run
 * oscillators through a low-pass and an envelope, whose Length sets how many frames are rendered;
 * drums use decaying strikes over a length of their own. Oscillators, filters and noise carry
 * state from one frame to the next, so each note creates its own and must run its frames in order.
 */
#include "platform/audio/instruments.h"

#include <cmath>

namespace rt::instruments {

namespace {

size_t FramesOf(float seconds) {
    // Rounds to the nearest frame; truncating could lose one when the float product lands just
    // below a whole number.
    return static_cast<size_t>(std::lround(seconds * synth::kSampleRate));
}

float Seconds(size_t frame) {
    return static_cast<float>(frame) / synth::kSampleRate;
}

/// Renders a mono voice held for `held` seconds under `env`, at the note's loudness and place: `tone(t)` gives the
/// voice's raw sample `t` seconds into the note, once per frame in order.
template <class Tone>
void PlayPanned(synth::StereoBuffer& out, const NoteOn& note, const synth::Adsr& env, float held, Tone&& tone) {
    const synth::Pan pan(note.pan);
    const size_t frames = FramesOf(env.Length(held));
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        out.AddPanned(note.startFrame + i, tone(t) * env.At(t, held) * note.velocity, pan);
    }
}

}  // namespace

void Bass(synth::StereoBuffer& out, const NoteOn& note) {
    const float hz = synth::NoteHz(note.midiNote);
    synth::Oscillator saw;
    synth::Oscillator sub;
    synth::LowPass filter;
    PlayPanned(out, note, {0.003f, 0.12f, 0.55f, 0.05f}, note.heldSeconds, [&](float t) {
        // The cutoff falls from 1960 Hz towards 260 Hz and is near 885 Hz after 0.07 s, which
        // makes the attack bright and the rest dull.
        const float cutoff = 260.0f + 1700.0f * std::exp(-t / 0.07f);
        // The sine bypasses the filter, so the closing cutoff leaves the low end at full strength.
        return filter.Process(0.7f * saw.Saw(hz), cutoff, 1.1f) + 0.55f * sub.Sine(hz);
    });
}

void ChordVoice(synth::StereoBuffer& out, const NoteOn& note) {
    const synth::Adsr env{0.012f, 0.25f, 0.45f, 0.18f};
    const float hz = synth::NoteHz(note.midiNote);
    constexpr float kDetune = 1.0046f;  // about 8 cents either way
    synth::Oscillator low;
    synth::Oscillator high;
    synth::LowPass filterLeft;
    synth::LowPass filterRight;
    const size_t frames = FramesOf(env.Length(note.heldSeconds));
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        const float level = env.At(t, note.heldSeconds) * note.velocity;
        const float cutoff = 1400.0f + 1600.0f * std::exp(-t / 0.12f);
        // One saw sits below the note and the other above: for 440 Hz, about 438 and 442 Hz, which
        // beat slowly against each other. Each has its own filter because a filter's state belongs
        // to one signal.
        const float l = filterLeft.Process(low.Saw(hz / kDetune), cutoff);
        const float r = filterRight.Process(high.Saw(hz * kDetune), cutoff);
        out.Add(note.startFrame + i, (0.8f * l + 0.2f * r) * level, (0.2f * l + 0.8f * r) * level);
    }
}

void Lead(synth::StereoBuffer& out, const NoteOn& note) {
    synth::Oscillator pulse;
    synth::Oscillator vibrato;
    synth::LowPass filter;
    PlayPanned(out, note, {0.006f, 0.1f, 0.7f, 0.09f}, note.heldSeconds, [&](float t) {
        // The depth is 0 for the first 0.15 s, then grows over 0.2 s to 0.15 semitones: at 0.25 s
        // it is halfway, 0.075.
        const float depth = t < 0.15f ? 0.0f : std::fmin((t - 0.15f) / 0.2f, 1.0f) * 0.15f;  // semitones
        // The sine shifts the note number, not the frequency, so the swing is equally wide in
        // semitones at any pitch. It advances even while the depth is 0.
        const float hz = synth::NoteHz(note.midiNote + depth * vibrato.Sine(5.5f));
        return filter.Process(pulse.Pulse(hz, 0.3f), 3600.0f);
    });
}

void Pluck(synth::StereoBuffer& out, const NoteOn& note) {
    const float hz = synth::NoteHz(note.midiNote);
    synth::Oscillator saw;
    synth::Oscillator square;
    synth::LowPass filter;
    // The hold is capped so long score notes still sound plucked: 0.5 s becomes 0.1 s, while 0.05
    // s stays as it is.
    PlayPanned(out, note, {0.002f, 0.09f, 0.0f, 0.03f}, std::fmin(note.heldSeconds, 0.1f), [&](float t) {
        const float raw = 0.6f * saw.Saw(hz) + 0.4f * square.Pulse(hz, 0.5f);
        return filter.Process(raw, 800.0f + 3800.0f * std::exp(-t / 0.03f));
    });
}

void Kick(synth::StereoBuffer& out, size_t startFrame, float velocity) {
    synth::Oscillator body;
    // A fixed seed gives every kick the same click; snares and hats take their seed from the
    // caller, so hits can differ.
    synth::Noise click(0x4B1Cu);
    const size_t frames = FramesOf(0.4f);
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        // The pitch drops from 155 Hz towards 45 Hz and passes about 85 Hz after 0.03 s.
        const float hz = 45.0f + 110.0f * std::exp(-t / 0.03f);
        const float v =
            body.Sine(hz) * synth::Strike(t, 0.001f, 0.16f) + 0.25f * click.Next() * synth::Strike(t, 0.0005f, 0.002f);
        out.Add(startFrame + i, v * velocity, v * velocity);
    }
}

void Snare(synth::StereoBuffer& out, size_t startFrame, float velocity, uint32_t seed) {
    synth::Noise noise(seed);
    synth::HighPass filter(900.0f);
    synth::Oscillator tone;
    const size_t frames = FramesOf(0.25f);
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        const float v = filter.Process(noise.Next()) * synth::Strike(t, 0.001f, 0.075f) +
                        0.5f * tone.Sine(185.0f) * synth::Strike(t, 0.001f, 0.045f);
        out.Add(startFrame + i, v * velocity, v * velocity);
    }
}

void HiHat(synth::StereoBuffer& out, size_t startFrame, float velocity, bool open, uint32_t seed) {
    synth::Noise noise(seed);
    // Two high-passes in series cut the low part of the noise more steeply than one.
    synth::HighPass first(7000.0f);
    synth::HighPass second(7000.0f);
    const float decay = open ? 0.11f : 0.022f;
    const synth::Pan pan(0.25f);
    // The length follows the decay: 0.55 s for an open hat, 0.11 s for a closed one.
    const size_t frames = FramesOf(decay * 5.0f);
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        const float v = second.Process(first.Process(noise.Next())) * synth::Strike(t, 0.001f, decay) * velocity;
        out.AddPanned(startFrame + i, v, pan);
    }
}

}  // namespace rt::instruments
