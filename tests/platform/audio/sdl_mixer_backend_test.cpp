// The SDL_mixer back end, on SDL's dummy audio driver (no sound card needed) and on a driver that cannot open.
#include "platform/audio/audio_clips.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/base/log.h"

#include "test_clips.h"
#include <gtest/gtest.h>

#include <cstdlib>

namespace rt {
namespace {

// Runs the real SDL_mixer back end without a sound card by choosing SDL's audio driver through an
// environment variable. Each test picks the driver, builds a back end on a log that captures its
// lines, starts and stops voices by id, and then checks the number of sounding channels and what
// was logged. The driver has to be set before the first Start, because that is when the device is
// opened.
LogOptions CaptureOnly() {
    LogOptions options;
    options.capture = true;
    return options;
}

class SdlMixerBackendTest : public ::testing::Test {
protected:
    void UseDriver(const char* driver) { ASSERT_EQ(setenv("SDL_AUDIODRIVER", driver, 1), 0); }
    // The variable belongs to the whole process, so it is cleared to keep one test's driver from
    // leaking into the next.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    Log log{CaptureOnly()};
    AudioClips clips = rt::testing::TestClips();
};

// Channels follow voice ids, not Start calls: voice 1 started twice counts as 1, voice 2 makes it
// 2, and Stop and Release each take one away.
TEST_F(SdlMixerBackendTest, OpensOnTheFirstSoundAndGivesEachVoiceOneChannel) {
    UseDriver("dummy");
    SdlMixerBackend backend(log);
    EXPECT_FALSE(backend.IsOpen());
    const AudioClip& theme = *clips.Find("Loop");
    backend.Start(1, theme, 1.0f, true, 0.8f);
    ASSERT_TRUE(backend.IsOpen());
    EXPECT_EQ(backend.Name(), "sdl_mixer");
    EXPECT_EQ(backend.SoundingChannels(), 1);
    backend.Start(1, theme, 1.0f, true, 0.8f);  // a replay restarts the same channel
    EXPECT_EQ(backend.SoundingChannels(), 1);
    backend.Start(2, *clips.Find("Shot"), 1.5f, false, 1.0f);
    EXPECT_EQ(backend.SoundingChannels(), 2);
    backend.Stop(1);
    EXPECT_EQ(backend.SoundingChannels(), 1);
    backend.Release(2);
    EXPECT_EQ(backend.SoundingChannels(), 0);
    EXPECT_TRUE(log.Captured().empty());
}

TEST_F(SdlMixerBackendTest, WithoutADeviceLogsOneLineAndStaysSilent) {
    UseDriver("no-such-driver");
    SdlMixerBackend backend(log);
    const AudioClip& shot = *clips.Find("Shot");
    // Three failed starts must still give a single log line, and that line is a notice, not an
    // error.
    for (VoiceId voice = 1; voice <= 3; ++voice)
        backend.Start(voice, shot, 1.0f, false, 1.0f);
    backend.Stop(1);
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_EQ(backend.SoundingChannels(), 0);
    EXPECT_EQ(backend.Name(), "silent (no audio device)");
    ASSERT_EQ(log.Captured().size(), 1u);
    EXPECT_FALSE(log.Captured()[0].error);
    EXPECT_NE(log.Captured()[0].text.find("sound is off"), std::string::npos);
}

}  // namespace
}  // namespace rt
