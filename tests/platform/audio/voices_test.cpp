// Voices on the silent back end: play, replay, loops, stop, pitch, activation and bad clip names.
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

#include "harness.h"
#include "scene_json.h"
#include "test_clips.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Follows voices over time on the silent back end, where playback is a position advanced by real
// frame time and nothing needs a device. Open builds a scene with one Speaker whose source plays
// "Shot", the test calls Play or Stop, and h.Step moves the position on. Results are read from the
// source's own time and playing state and from the mixer's list of sounding clips.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kShotSeconds = 0.45f;  // the test clip "Shot"

class Voices : public ::testing::Test {
protected:
    // The clips go in before any scene is opened, because a source with playOnAwake looks up its
    // clip as the scene opens.
    void SetUp() override { AddTestClips(Mixer().Clips()); }
    void Open(nlohmann::json sourceFields = nlohmann::json::object()) {
        // The clip is set last, so the given fields can change everything about the source except
        // what it plays.
        sourceFields["clip"] = "Shot";
        h.Open(SceneText("S", {ObjectEntry("Speaker", {ComponentEntry("AudioSource", std::move(sourceFields))})}));
    }
    AudioSource& Voice() { return *h.At("Speaker").GetComponent<AudioSource>(); }
    AudioMixer& Mixer() { return *h.Rt().GetSystem<AudioMixer>(); }

    Harness h;
};

TEST_F(Voices, AreIdleUntilPlayedThenAdvanceWithFrameTime) {
    Open();
    h.Step(3);
    EXPECT_FALSE(Voice().IsPlaying());
    EXPECT_EQ(Voice().time, 0.0f);
    Voice().Play();
    EXPECT_TRUE(Voice().IsPlaying());
    EXPECT_EQ(Voice().time, 0.0f);
    h.Step(6);
    EXPECT_NEAR(Voice().time, 6 * kFrame, 1e-5);
    EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{"Shot"});
    EXPECT_EQ(Mixer().BackendName(), "silent");
}

TEST_F(Voices, AReplayRestartsFromTheBeginning) {
    Open();
    Voice().Play();
    h.Step(12);
    Voice().Play();
    // Play rewinds at once, before any frame is stepped. The next frame then counts from 0 and not
    // from the 12 frames already played.
    EXPECT_EQ(Voice().time, 0.0f);
    h.Step(1);
    EXPECT_NEAR(Voice().time, kFrame, 1e-5);
    EXPECT_EQ(Mixer().SoundingClips().size(), 1u) << "one voice, never two overlapping copies";
}

TEST_F(Voices, StopAtTheClipsEndUnlessTheyLoop) {
    struct Case {
        nlohmann::json fields;
        bool playingAfter;
        double timeAfter;
    };
    // 30 frames are 0.5 s, past the 0.45 s shot.
    const Case cases[] = {{nlohmann::json::object(), false, 0.0}, {{{"loop", true}}, true, 0.5 - kShotSeconds}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        Open(c.fields);
        Voice().Play();
        h.Step(30);
        EXPECT_EQ(Voice().IsPlaying(), c.playingAfter);
        EXPECT_NEAR(Voice().time, c.timeAfter, 1e-4);
    }
}

TEST_F(Voices, ALoopKeepsSoundingRoundAndRound) {
    Open({{"loop", true}});
    Voice().Play();
    h.Step(600);  // ten seconds, over twenty loops
    EXPECT_TRUE(Voice().IsPlaying());
    // Ten seconds hold about 22 rounds of 0.45 s, and the position must still lie inside the clip,
    // so it wraps each time and doesn't grow.
    EXPECT_GE(Voice().time, 0.0f);
    EXPECT_LT(Voice().time, kShotSeconds);
}

TEST_F(Voices, PitchIsThePlaybackRate) {
    Open({{"pitch", 2.0}});
    Voice().Play();
    h.Step(6);
    // Six frames at pitch 2 cover twelve frames of clip, 0.2 s.
    EXPECT_NEAR(Voice().time, 12 * kFrame, 1e-5);
    h.Step(8);  // 14 frames at double speed: 0.467 s of clip, past its end
    EXPECT_FALSE(Voice().IsPlaying());
}

TEST_F(Voices, StopEndsAndRewinds) {
    Open({{"loop", true}});
    Voice().Play();
    h.Step(5);
    Voice().Stop();
    EXPECT_FALSE(Voice().IsPlaying());
    EXPECT_EQ(Voice().time, 0.0f);
    // More frames after Stop must leave the position at 0, so a stopped voice no longer advances.
    h.Step(5);
    EXPECT_EQ(Voice().time, 0.0f);
    EXPECT_TRUE(Mixer().SoundingClips().empty());
}

TEST_F(Voices, SoundDoesNotFollowTheTimeScale) {
    Open();
    Voice().Play();
    // A time scale of 0 freezes scaled time, yet the voice still moves on by 0.1 s in six frames.
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.0f));
    h.Step(6);
    EXPECT_NEAR(Voice().time, 6 * kFrame, 1e-5);
}

// The bad name is reported once, by Play, and the frames that follow start nothing.
TEST_F(Voices, AnUnknownClipNameIsAnErrorLineAndPlaysNothing) {
    h.Open(SceneText("S", {ObjectEntry("Speaker", {ComponentEntry("AudioSource", {{"clip", "pistolshot"}})})}));
    Voice().Play();
    EXPECT_FALSE(Voice().IsPlaying());
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_EQ(h.Errors()[0], "Speaker: AudioSource: no audio clip named \"pistolshot\"");
    h.Step(3);
    EXPECT_TRUE(Mixer().SoundingClips().empty());
}

TEST_F(Voices, PlayOnAwakePlaysWhenActiveAndSwitchingOffStops) {
    h.Open(SceneText(
        "S", {ObjectEntry("Awake",
                          {ComponentEntry("AudioSource", {{"clip", "Loop"}, {"loop", true}, {"playOnAwake", true}})}),
              ObjectEntry("Asleep", {ComponentEntry("AudioSource", {{"clip", "Shot"}, {"playOnAwake", true}})}, {},
                          {{"active", false}})}));
    auto& awake = *h.At("Awake").GetComponent<AudioSource>();
    auto& asleep = *h.At("Asleep").GetComponent<AudioSource>();
    EXPECT_TRUE(awake.IsPlaying());
    EXPECT_FALSE(asleep.IsPlaying());
    // Both switches take effect inside SetActive, as no frame is stepped before the checks.
    // Asleep, which was inactive when the scene opened, starts on its first activation.
    h.At("Awake").SetActive(false);
    h.At("Asleep").SetActive(true);
    EXPECT_FALSE(awake.IsPlaying());
    EXPECT_TRUE(asleep.IsPlaying());
}

// "playing" and "time" are accepted as scene fields but don't survive opening: only Play or
// playOnAwake starts a voice, and the position begins at 0.
TEST_F(Voices, StateGivenInSceneDataDoesNotStartAVoice) {
    Open({{"playing", true}, {"time", 0.2}});
    EXPECT_FALSE(Voice().IsPlaying());
    EXPECT_EQ(Voice().time, 0.0f);
}

TEST_F(Voices, AVoiceAddedFromCodePlaysAndEndsWithItsObject) {
    h.Open(SceneText("S", {ObjectEntry("Speaker")}));
    auto& voice = h.At("Speaker").AddComponent<AudioSource>();
    voice.clip = "Click";
    // A looping clip wouldn't end by itself, so the silence after Destroy can only come from the
    // object's end.
    voice.loop = true;
    voice.Play();
    h.Step(2);
    EXPECT_EQ(Mixer().SoundingClips(), std::vector<std::string>{"Click"});
    h.At("Speaker").Destroy();
    h.Step(2);
    EXPECT_TRUE(Mixer().SoundingClips().empty());
    EXPECT_TRUE(h.Errors().empty());
}

}  // namespace
}  // namespace rt::testing
