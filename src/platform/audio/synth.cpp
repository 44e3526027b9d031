/*
 * Generates and shapes sound sample by sample, sums it in a float stereo buffer and converts that
 * to 16-bit samples last. Oscillators, noise and filters carry state between calls, so each
 * instance serves one signal and must be called once per sample, in order; envelopes depend only
 * on the time passed in. The buffer sums without limiting, since ToPcm scales everything by the
 * loudest sample.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The PolyBLEP correction that rounds off a saw's jump at phase 0 over one sample either side.
float PolyBlep(double t, double dt) {
    // Just after the jump the correction climbs from -1 to 0 (-0.25 at half a sample); just before
    // it, from 0 to 1. Subtracted from a saw, both sides meet at 0.
    if (t < dt) {
        const double x = t / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

}  // namespace

float NoteHz(float midiNote) {
    // Twelve notes double the frequency: note 81 gives 440 * 2 = 880 Hz.
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

float Noise::Next() {
    // These shifts would keep a zero state at zero for ever, hence the constructor's replacement
    // for a zero seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

float Oscillator::Sine(float hz) {
    const float v = std::sin(kTwoPi * static_cast<float>(phase));
    phase += hz / kSampleRate;
    phase -= std::floor(phase);
    return v;
}

float Oscillator::Saw(float hz) {
    const double dt = hz / kSampleRate;
    const float v = static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

float Oscillator::Pulse(float hz, float duty) {
    const double dt = hz / kSampleRate;
    // Phase counted from the falling edge: with duty 0.25, a phase of 0.25 gives 1.0, which wraps
    // to 0.
    double falling = phase + 1.0 - duty;
    falling -= std::floor(falling);
    const float v = (phase < duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(falling, dt);
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

float Adsr::At(float t, float held) const {
    auto gate = [&](float time) {
        if (time < attack) return time / attack;
        if (time < attack + decay) return 1.0f - (1.0f - sustain) * (time - attack) / decay;
        return sustain;
    };
    if (t < 0.0f) return 0.0f;
    if (t < held) return gate(t);
    if (t >= held + release) return 0.0f;
    // Release starts from the level reached, so a note let go early does not jump: attack 0.1 and
    // held 0.05 fade from 0.5.
    return gate(held) * (1.0f - (t - held) / release);
}

float Strike(float t, float attack, float decayTime) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    // The level falls to about 0.37 of its peak after each decayTime.
    return std::exp(-(t - attack) / decayTime);
}

float LowPass::Process(float in, float cutoffHz, float q) {
    const float fc = std::clamp(cutoffHz, 20.0f, 0.45f * kSampleRate);
    // The coefficients cost a tangent; sweeps move slowly, so they are refreshed only when the cutoff has moved
    // by a fraction of a percent (far below what can be heard).
    if (std::fabs(fc - cutoff) > 0.002f * cutoff || q != resonance) {
        // The starting cutoff of -1 makes the threshold negative, so the first call always sets
        // the coefficients before they are used.
        cutoff = fc;
        resonance = q;
        const float g = std::tan(std::numbers::pi_v<float> * fc / kSampleRate);
        a1 = 1.0f / (1.0f + g * (g + 1.0f / q));
        a2 = g * a1;
        a3 = g * a2;
    }
    const float v3 = in - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    // Each integrator's state moves to twice its new output less the old state, the trapezoidal
    // rule, ready for the next sample.
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return v2;
}

HighPass::HighPass(float cutoffHz) {
    const float rc = 1.0f / (kTwoPi * cutoffHz);
    const float dt = 1.0f / kSampleRate;
    coefficient = rc / (rc + dt);
}

float HighPass::Process(float in) {
    // A steady input adds nothing after its first sample, so the output shrinks by the coefficient
    // each time and a constant offset dies away.
    lastOut = coefficient * (lastOut + in - lastIn);
    lastIn = in;
    return lastOut;
}

Pan::Pan(float position) {
    // Maps -1..1 to 0..90 degrees; the centre gives both sides 0.707, and the squared gains sum to
    // 1 throughout.
    const float angle = (std::clamp(position, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    left = std::cos(angle);
    right = std::sin(angle);
}

StereoBuffer::StereoBuffer(size_t frames, bool wraps) : left(frames, 0.0f), right(frames, 0.0f), wraps(wraps) {}

void StereoBuffer::Add(size_t frame, float l, float r) {
    if (frame >= left.size()) {
        // An empty buffer must leave here, as the modulo below would divide by zero.
        if (!wraps || left.empty()) return;
        frame %= left.size();
    }
    left[frame] += l;
    right[frame] += r;
}

void StereoBuffer::Mix(const StereoBuffer& source, float gain, size_t offset) {
    for (size_t i = 0; i < source.Frames(); ++i)
        Add(offset + i, source.left[i] * gain, source.right[i] * gain);
}

void StereoBuffer::AddEchoes(const StereoBuffer& source, size_t delayFrames, float feedback, int taps) {
    float gain = 1.0f;
    for (int tap = 1; tap <= taps; ++tap) {
        // With feedback 0.5 the repeats have gains 0.5, 0.25, 0.125; the unechoed source itself is
        // not added.
        gain *= feedback;
        const bool swap = tap % 2 == 1;  // ping-pong: odd repeats change sides
        for (size_t i = 0; i < source.Frames(); ++i) {
            const float l = swap ? source.right[i] : source.left[i];
            const float r = swap ? source.left[i] : source.right[i];
            Add(i + delayFrames * static_cast<size_t>(tap), l * gain, r * gain);
        }
    }
}

void StereoBuffer::FadeOut(size_t frames) {
    frames = std::min(frames, left.size());
    const size_t start = left.size() - frames;
    for (size_t i = 0; i < frames; ++i) {
        // Counting from i + 1 brings the last frame to exactly zero: four frames get 0.75, 0.5,
        // 0.25 and 0.
        const float gain = 1.0f - static_cast<float>(i + 1) / static_cast<float>(frames);
        left[start + i] *= gain;
        right[start + i] *= gain;
    }
}

std::vector<int16_t> ToPcm(const StereoBuffer& buffer, float peak) {
    float loudest = 0.0f;
    for (size_t i = 0; i < buffer.Frames(); ++i)
        loudest = std::max({loudest, std::fabs(buffer.Left(i)), std::fabs(buffer.Right(i))});
    // Silence gets scale 0 instead of a division by zero. Both channels share one scale, which
    // keeps their balance; a peak of at most 1 keeps results within 16 bits.
    const float scale = loudest > 0.0f ? std::clamp(peak, 0.0f, 1.0f) * 32767.0f / loudest : 0.0f;
    std::vector<int16_t> out;
    out.reserve(buffer.Frames() * 2);
    for (size_t i = 0; i < buffer.Frames(); ++i) {
        out.push_back(static_cast<int16_t>(std::lround(buffer.Left(i) * scale)));
        out.push_back(static_cast<int16_t>(std::lround(buffer.Right(i) * scale)));
    }
    return out;
}

}  // namespace rt::synth
