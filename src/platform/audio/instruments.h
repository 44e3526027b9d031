// The instruments the themes are played on. Each renders one note into a stereo buffer at a start frame.
#pragma once

#include "platform/audio/synth.h"

#include <cstddef>
#include <cstdint>

namespace rt::instruments {

/// One note to render: where it starts, how long it is held, its pitch, loudness and place.
struct NoteOn {
    size_t startFrame = 0;
    float heldSeconds = 0.25f;
    float midiNote = 60.0f;
    float velocity = 1.0f;  ///< 0..1
    float pan = 0.0f;       ///< -1 left .. 1 right
};

/// A punchy bass: saw plus sine sub through a low-pass that closes after the attack.
void Bass(synth::StereoBuffer& out, const NoteOn& note);
/// One note of a chord: two detuned saws spread left and right, softly filtered.
void ChordVoice(synth::StereoBuffer& out, const NoteOn& note);
/// The melody voice: a pulse wave with delayed vibrato.
void Lead(synth::StereoBuffer& out, const NoteOn& note);
/// A short plucked note for arpeggios.
void Pluck(synth::StereoBuffer& out, const NoteOn& note);
/// Kick drum: a sine falling in pitch with a click on top.
void Kick(synth::StereoBuffer& out, size_t startFrame, float velocity);
/// Snare drum: filtered noise with a short tone.
void Snare(synth::StereoBuffer& out, size_t startFrame, float velocity, uint32_t seed);
/// Hi-hat: high-passed noise, closed (short) or open (longer).
void HiHat(synth::StereoBuffer& out, size_t startFrame, float velocity, bool open, uint32_t seed);

}  // namespace rt::instruments
