#include "sound/sound_effects.h"

#include "platform/audio/synth.h"

#include <cmath>

namespace sounds {

using namespace rt;  // the synthesiser's building blocks

namespace {

constexpr float kShotSeconds = 0.45f;
constexpr float kClickSeconds = 0.06f;

size_t FramesOf(float seconds) {
    return static_cast<size_t>(std::lround(seconds * synth::kSampleRate));
}

float Seconds(size_t frame) {
    return static_cast<float>(frame) / synth::kSampleRate;
}

}  // namespace

size_t PistolShotFrames() {
    return FramesOf(kShotSeconds);
}

std::vector<int16_t> SynthesisePistolShot() {
    const size_t frames = PistolShotFrames();
    synth::StereoBuffer out(frames, false);
    synth::Noise crackNoise(0x51A7u);
    synth::Noise tailLeft(0x7A11u);
    synth::Noise tailRight(0x7A12u);
    synth::HighPass crackFilter(1800.0f);
    synth::LowPass bodyFilter;
    synth::LowPass tailFilterLeft;
    synth::LowPass tailFilterRight;
    synth::Oscillator thump;
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        const float noise = crackNoise.Next();
        // The crack: the supersonic snap, bright and over within a few tens of milliseconds.
        const float crack = crackFilter.Process(noise) * synth::Strike(t, 0.0004f, 0.018f);
        // The body: the muzzle blast, darker, closing its filter as it dies.
        const float body =
            bodyFilter.Process(noise, 600.0f + 3400.0f * std::exp(-t / 0.03f)) * synth::Strike(t, 0.0006f, 0.065f);
        // The thump: a sine falling from 130 Hz to 45 Hz, felt more than heard.
        const float thumpHz = 45.0f + 85.0f * std::exp(-t / 0.025f);
        const float low = thump.Sine(thumpHz) * synth::Strike(t, 0.001f, 0.09f);
        // The tail: the room answering, a little different on each side.
        const float room = synth::Strike(t, 0.004f, 0.14f) * 0.18f;
        const float tl = tailFilterLeft.Process(tailLeft.Next(), 900.0f) * room;
        const float tr = tailFilterRight.Process(tailRight.Next(), 900.0f) * room;
        const float centre = 0.9f * crack + 0.8f * body + 1.1f * low;
        out.Add(i, centre + tl, centre + tr);
    }
    out.FadeOut(FramesOf(0.03f));
    return synth::ToPcm(out, 0.95f);
}

size_t ButtonClickFrames() {
    return FramesOf(kClickSeconds);
}

std::vector<int16_t> SynthesiseButtonClick() {
    const size_t frames = ButtonClickFrames();
    synth::StereoBuffer out(frames, false);
    synth::Noise noise(0xC11Cu);
    synth::HighPass tickFilter(4000.0f);
    synth::Oscillator high;
    synth::Oscillator higher;
    for (size_t i = 0; i < frames; ++i) {
        const float t = Seconds(i);
        const float tick = tickFilter.Process(noise.Next()) * synth::Strike(t, 0.0003f, 0.0015f);
        const float tone =
            (0.7f * high.Sine(1900.0f) + 0.3f * higher.Sine(3150.0f)) * synth::Strike(t, 0.0008f, 0.007f);
        const float v = 0.6f * tick + tone;
        out.Add(i, v, v);
    }
    out.FadeOut(FramesOf(0.01f));
    return synth::ToPcm(out, 0.7f);
}

}  // namespace sounds
