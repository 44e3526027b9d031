// Building blocks for synthesising clips in code: noise, band-limited oscillators, envelopes, filters and a stereo
// buffer that can wrap around so a loop's tail rings on at its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::synth {

/// Sample rate of every synthesised clip, in frames per second.
inline constexpr int kSampleRate = 44100;

/// Frequency of a MIDI note number (69 = A4 = 440 Hz), in Hz.
[[nodiscard]] float NoteHz(float midiNote);

/// Deterministic white noise in -1..1 (xorshift32), the same sequence for the same seed on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    [[nodiscard]] float Next();

private:
    uint32_t state;
};

/// A phase-accumulating oscillator; saw and pulse are band-limited (PolyBLEP) so high notes do not alias.
class Oscillator {
public:
    /// Next sample of a sine wave at `hz`.
    [[nodiscard]] float Sine(float hz);
    /// Next sample of a sawtooth wave at `hz`.
    [[nodiscard]] float Saw(float hz);
    /// Next sample of a pulse wave at `hz`, high for `duty` (0..1) of each cycle.
    [[nodiscard]] float Pulse(float hz, float duty);

private:
    double phase = 0.0;  // 0..1
};

/// Attack, decay, sustain and release, in seconds (sustain is a level 0..1).
struct Adsr {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;

    /// Level at `t` seconds after note-on for a note held `held` seconds.
    [[nodiscard]] float At(float t, float held) const;
    /// Seconds until the level reaches zero for a note held `held` seconds.
    [[nodiscard]] float Length(float held) const { return held + release; }
};

/// Exponential decay with a short linear attack (percussion): level at `t` seconds.
[[nodiscard]] float Strike(float t, float attack, float decayTime);

/// A resonant low-pass (state-variable, trapezoidal) whose cutoff may change every sample.
class LowPass {
public:
    /// Filters one sample; `cutoffHz` is clamped below the Nyquist frequency, `q` ≈ 0.7 is flat.
    [[nodiscard]] float Process(float in, float cutoffHz, float q = 0.707f);

private:
    float ic1 = 0.0f;
    float ic2 = 0.0f;
    float cutoff = -1.0f;  // the cutoff and q the coefficients below were made for
    float resonance = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
};

/// A one-pole high-pass.
class HighPass {
public:
    explicit HighPass(float cutoffHz);
    [[nodiscard]] float Process(float in);

private:
    float coefficient;
    float lastIn = 0.0f;
    float lastOut = 0.0f;
};

/// Constant-power gains for a place in the stereo field, from -1 (left) to 1 (right).
struct Pan {
    explicit Pan(float position);
    float left;
    float right;
};

/// A float stereo buffer. With `wraps`, sound written past the end continues at the start (seamless loops);
/// without, it is dropped.
class StereoBuffer {
public:
    StereoBuffer(size_t frames, bool wraps);

    [[nodiscard]] size_t Frames() const { return left.size(); }
    /// Adds a sample pair at a frame (beyond the end: wrapped or dropped).
    void Add(size_t frame, float l, float r);
    /// Adds a mono sample placed by `pan`.
    void AddPanned(size_t frame, float value, const Pan& pan) { Add(frame, value * pan.left, value * pan.right); }
    /// Adds `source` scaled by `gain`, shifted by `offset` frames.
    void Mix(const StereoBuffer& source, float gain, size_t offset = 0);
    /// Adds ping-pong echoes of `source`: `taps` repeats `delayFrames` apart, each `feedback` times the last.
    void AddEchoes(const StereoBuffer& source, size_t delayFrames, float feedback, int taps);
    /// Fades the last `frames` frames linearly to silence.
    void FadeOut(size_t frames);

    [[nodiscard]] float Left(size_t frame) const { return left[frame]; }
    [[nodiscard]] float Right(size_t frame) const { return right[frame]; }

private:
    std::vector<float> left;
    std::vector<float> right;
    bool wraps;
};

/// Converts to interleaved 16-bit stereo, scaled so the loudest sample reaches `peak` (0..1) of full scale.
[[nodiscard]] std::vector<int16_t> ToPcm(const StereoBuffer& buffer, float peak);

}  // namespace rt::synth
