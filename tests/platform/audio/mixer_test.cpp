// The mixer: exposed parameters in decibels, group gains and the level a voice is heard at.
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

#include "harness.h"
#include "scene_json.h"
#include "test_clips.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rt::testing {
namespace {

// Checks how decibel parameters turn into group gains and into the level of a playing voice. SetUp
// registers the clips, opens a scene with one looping source at volume 0.5 in the Music group and
// starts it, so each test begins with a sounding voice. The tests then change parameters through
// SetFloat and read Gain for a group or OutputGain for the voice, stepping a frame where the voice
// has to pick up the change.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        AddTestClips(mixer().Clips());
        h.Open(SceneText(
            "S", {ObjectEntry(
                     "Speaker",
                     {ComponentEntry("AudioSource",
                                     {{"clip", "Loop"}, {"loop", true}, {"volume", 0.5}, {"mixerGroup", "Music"}})})}));
        voice().Play();
    }
    AudioSource& voice() { return *h.At("Speaker").GetComponent<AudioSource>(); }
    AudioMixer& mixer() { return *h.Rt().GetSystem<AudioMixer>(); }

    Harness h;
};

// Gain is 10^(dB/20), so -20 dB gives 0.1 and -6.0206 dB gives 0.5. Values are clamped to -80 to
// 20 when stored: -200 reads back as -80 with a gain of 0, and 40 reads back as 20 with a gain of
// 10.
TEST_F(Mixer, VolumeInDecibelsScalesEveryGroupThatExposesIt) {
    struct Case {
        float db;
        float storedDb;
        float gain;
    };
    const Case cases[] = {{0.0f, 0.0f, 1.0f},     {-6.0206f, -6.0206f, 0.5f}, {-20.0f, -20.0f, 0.1f},
                          {-80.0f, -80.0f, 0.0f}, {-200.0f, -80.0f, 0.0f},    {40.0f, 20.0f, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        ASSERT_TRUE(mixer().SetFloat("volume", c.db));
        float stored = 1.0f;
        ASSERT_TRUE(mixer().GetFloat("volume", stored));
        EXPECT_FLOAT_EQ(stored, c.storedDb);
        for (const char* group : {"Master", "Music", "Effects", ""})
            EXPECT_NEAR(mixer().Groups().Gain(group), c.gain, 1e-4) << group;
    }
}

TEST_F(Mixer, APlayingVoiceFollowsTheVolumeFromTheNextFrame) {
    EXPECT_FLOAT_EQ(mixer().OutputGain(voice()), 0.5f);
    ASSERT_TRUE(mixer().SetFloat("volume", -20.0f));
    h.Step();
    // The voice's own 0.5 times the group's 0.1 gives 0.05. At +20 dB the product would be 5, but
    // the result is held at 0.5.
    EXPECT_NEAR(mixer().OutputGain(voice()), 0.05f, 1e-5);
    ASSERT_TRUE(mixer().SetFloat("volume", 20.0f));
    h.Step();
    EXPECT_FLOAT_EQ(mixer().OutputGain(voice()), 0.5f) << "a voice is never louder than its own volume";
    voice().Stop();
    EXPECT_EQ(mixer().OutputGain(voice()), 0.0f);
}

// Parameter names are case-sensitive, and a refused SetFloat changes nothing: the -10 dB set first
// is still there at the end.
TEST_F(Mixer, RefusesUnknownParametersAndValuesThatAreNotNumbers) {
    ASSERT_TRUE(mixer().SetFloat("volume", -10.0f));
    EXPECT_FALSE(mixer().SetFloat("Volume", -30.0f));
    EXPECT_FALSE(mixer().SetFloat("volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(mixer().SetFloat("volume", std::numeric_limits<float>::infinity()));
    float value = 0.0f;
    EXPECT_FALSE(mixer().GetFloat("pitch", value));
    ASSERT_TRUE(mixer().GetFloat("volume", value));
    EXPECT_FLOAT_EQ(value, -10.0f);
}

// A group follows only the parameters it was added with, so -80 dB on "volume" leaves Ambience at
// full gain.
TEST_F(Mixer, AGroupThatDoesNotExposeVolumeIgnoresIt) {
    mixer().Groups().AddGroup("Ambience", {"ambience"});
    ASSERT_TRUE(mixer().SetFloat("volume", -80.0f));
    EXPECT_EQ(mixer().Groups().Gain("Ambience"), 1.0f);
    ASSERT_TRUE(mixer().SetFloat("ambience", -6.0206f));
    EXPECT_NEAR(mixer().Groups().Gain("Ambience"), 0.5f, 1e-4);
}

TEST_F(Mixer, AnUnknownGroupIsReportedOnceAndPlaysThroughMaster) {
    voice().mixerGroup = "Musik";
    voice().Play();
    voice().Play();
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_EQ(h.Errors()[0], "Speaker: AudioSource: no mixer group named \"Musik\"; it plays through Master");
    EXPECT_TRUE(voice().IsPlaying());
    ASSERT_TRUE(mixer().SetFloat("volume", -6.0206f));
    h.Step();
    // Master's gain of 0.5 times the voice's 0.5 gives 0.25, which shows that the fallback still
    // obeys the volume.
    EXPECT_NEAR(mixer().OutputGain(voice()), 0.25f, 1e-4);
}

}  // namespace
}  // namespace rt::testing
