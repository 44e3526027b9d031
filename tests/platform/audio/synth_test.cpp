// Synthesis building blocks whose faults would be heard: loop wrapping, envelopes, pitch.
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

namespace rt::synth {
namespace {

// Checks the synthesis helpers against values that can be worked out by hand: where a buffer puts
// late samples, the level of an envelope over time and the frequency of a note number.
TEST(StereoBuffer, AWrappingBufferCarriesSoundPastTheEndToTheStartAndAPlainOneDropsIt) {
    StereoBuffer looped(4, true);
    StereoBuffer plain(4, false);
    for (StereoBuffer* b : {&looped, &plain}) {
        b->Add(3, 1.0f, 2.0f);
        // Frame 5 lies past the end of four frames; wrapping puts it at 5 - 4 = 1.
        b->Add(5, 3.0f, 4.0f);
    }
    EXPECT_EQ(looped.Left(1), 3.0f);
    EXPECT_EQ(looped.Right(1), 4.0f);
    EXPECT_EQ(plain.Left(1), 0.0f);
    EXPECT_EQ(plain.Left(3), 1.0f);
}

TEST(Adsr, RisesDecaysHoldsAndReleasesToSilence) {
    const Adsr env{0.01f, 0.1f, 0.5f, 0.2f};
    struct Case {
        float t;
        float level;
    };
    // The note is held for 1 s. At 0.06 the decay from 1 to 0.5 is half done, giving 0.75; at 1.1
    // half of the 0.2 s release has passed, giving 0.25.
    const Case cases[] = {{-0.1f, 0.0f}, {0.0f, 0.0f},  {0.005f, 0.5f}, {0.01f, 1.0f}, {0.06f, 0.75f},
                          {0.5f, 0.5f},  {1.1f, 0.25f}, {1.2f, 0.0f},   {5.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(env.At(c.t, 1.0f), c.level, 1e-4) << "t = " << c.t;
    // Let go at 0.005 s, the attack has reached 0.5, and half the release later 0.25 is left.
    EXPECT_NEAR(env.At(0.005f + 0.1f, 0.005f), 0.25f, 1e-4) << "released from wherever the attack had got to";
}

TEST(NoteHz, FollowsEqualTemperamentFromA440) {
    EXPECT_FLOAT_EQ(NoteHz(69.0f), 440.0f);
    EXPECT_NEAR(NoteHz(81.0f), 880.0f, 1e-3);
    // Nine semitones below A440: 440 * 2^(-9/12).
    EXPECT_NEAR(NoteHz(60.0f), 261.626f, 1e-3);
}

}  // namespace
}  // namespace rt::synth
