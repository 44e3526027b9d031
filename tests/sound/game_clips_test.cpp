// The game's synthesised clips: lengths, loudness, determinism and seamless theme loops.
#include "sound/game_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace rt {
namespace {

AudioClips StandardClips() {
    AudioClips clips;
    sounds::AddGameClips(clips);
    return clips;
}

struct ClipCase {
    const char* name;
    double seconds;
};

// The theme lengths work out at about 13.71 s and 12.8 s. The names are lookup keys and must match
// the registered clips letter for letter.
constexpr ClipCase kStandardClips[] = {
    {"PistolShot", 0.45}, {"ButtonCicck", 0.06}, {"Theme", 32 * 60.0 / 140.0}, {"Themee", 32 * 60.0 / 150.0}};

// One set of clips serves the whole suite. Samples are made when first asked for and then kept, so
// sharing the set saves synthesising the themes again in each test.
class StandardClipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clips = std::make_unique<AudioClips>(StandardClips()); }
    static void TearDownTestSuite() { clips.reset(); }
    // Throws for a missing clip, so a test fails with its name instead of dereferencing null.
    static const AudioClip& Clip(const char* name) {
        const AudioClip* clip = clips->Find(name);
        if (!clip) throw std::runtime_error(std::string("missing clip ") + name);
        return *clip;
    }
    static inline std::unique_ptr<AudioClips> clips;
};

// Root mean square over both channels, scaled so that full scale is 1.0. The range must lie inside
// the samples and hold at least one frame.
double Rms(const std::vector<int16_t>& samples, size_t firstFrame, size_t frames) {
    double sum = 0.0;
    // Samples are interleaved in pairs: frame 3 is at indices 6 and 7.
    for (size_t i = firstFrame * 2; i < (firstFrame + frames) * 2; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(frames * 2)) / 32768.0;
}

TEST_F(StandardClipsTest, EveryClipHasItsLengthAndIsLoudWithoutClipping) {
    // The expected names are in alphabetical order, not in the order of the table above.
    EXPECT_EQ(clips->Names(), (std::vector<std::string>{"ButtonCicck", "PistolShot", "Theme", "Themee"}));
    for (const auto& c : kStandardClips) {
        SCOPED_TRACE(c.name);
        const AudioClip& clip = Clip(c.name);
        EXPECT_NEAR(clip.Seconds(), c.seconds, 1.0 / AudioClip::kSampleRate);
        const auto& samples = clip.Samples();
        ASSERT_EQ(samples.size(), clip.Frames() * 2);
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        // Worked out as int, so a sample of -32768 gives a peak of 32768 and fails the upper bound
        // below.
        const int peak = std::max(-static_cast<int>(*lo), static_cast<int>(*hi));
        EXPECT_GT(peak, 32768 / 2) << "normalised close to full scale";
        EXPECT_LT(peak, 32767) << "headroom left, nothing clipped";
        EXPECT_GT(Rms(samples, 0, clip.Frames()), 0.03);
    }
}

TEST_F(StandardClipsTest, ThemesLastBetweenEightAndSixteenSecondsAndSoundInEveryHalfSecond) {
    for (const char* name : {"Theme", "Themee"}) {
        SCOPED_TRACE(name);
        const AudioClip& clip = Clip(name);
        EXPECT_GE(clip.Seconds(), 8.0);
        EXPECT_LE(clip.Seconds(), 16.0);
        const size_t window = AudioClip::kSampleRate / 2;
        // Only whole windows are measured. The 12.8 s theme has 25 of them, and its last 0.3 s is
        // left out.
        for (size_t start = 0; start + window <= clip.Frames(); start += window)
            EXPECT_GT(Rms(clip.Samples(), start, window), 0.05) << "near-silent stretch at frame " << start;
    }
}

TEST_F(StandardClipsTest, ThemesLoopWithoutAJumpAtTheSeam) {
    for (const char* name : {"Theme", "Themee"}) {
        SCOPED_TRACE(name);
        const auto& s = Clip(name).Samples();
        const size_t frames = s.size() / 2;
        auto step = [&](size_t frame, size_t channel) {  // from `frame` to the next, round the loop
            return std::abs(s[((frame + 1) % frames) * 2 + channel] - s[frame * 2 + channel]);
        };
        // The step from the last frame back to the first is no bigger than the steps between neighbours around it.
        for (size_t channel = 0; channel < 2; ++channel) {
            int around = 0;
            // The last ordinary step starts at frames - 2, so the seam step, which starts at
            // frames - 1, stays out of the maximum it is compared with.
            for (size_t i = 0; i < 2000; ++i)
                around = std::max({around, step(i, channel), step(frames - 2 - i, channel)});
            EXPECT_LE(step(frames - 1, channel), around) << "channel " << channel;
        }
        // The music is still going at the seam (rendered round it, not faded out to hide it).
        EXPECT_GT(Rms(s, s.size() / 2 - 2000, 2000), 0.02);
        // The first 2000 frames, to match the last 2000 checked above.
        EXPECT_GT(Rms(s, 0, 2000), 0.02);
    }
}

TEST_F(StandardClipsTest, EffectsStartAndEndInSilence) {
    for (const char* name : {"PistolShot", "ButtonCicck"}) {
        SCOPED_TRACE(name);
        const auto& s = Clip(name).Samples();
        // The first sample of the first frame and the last sample of the last frame; one from each
        // channel.
        EXPECT_EQ(s[0], 0);
        EXPECT_EQ(s[s.size() - 1], 0);
    }
}

// Two separately built sets must agree sample for sample, so synthesis may not depend on a clock
// or on state left by an earlier run.
TEST(AudioClip, SynthesisIsDeterministic) {
    const AudioClips a = StandardClips();
    const AudioClips b = StandardClips();
    for (const char* name : {"PistolShot", "Themee"})
        EXPECT_EQ(a.Find(name)->Samples(), b.Find(name)->Samples()) << name;
}

TEST(AudioClip, IsSynthesisedOnlyWhenItsSamplesAreAskedFor) {
    int calls = 0;
    // Two frames need four samples. The counter shows that the second call to Samples reuses the
    // first result.
    const AudioClip clip("Beep", 2, [&] {
        ++calls;
        return std::vector<int16_t>{1, 2, 3, 4};
    });
    EXPECT_FALSE(clip.IsSynthesised());
    EXPECT_EQ(clip.Samples().size(), 4u);
    EXPECT_EQ(clip.Samples().size(), 4u);
    EXPECT_EQ(calls, 1);
}

TEST(AudioClip, ASynthesiserOfTheWrongLengthIsReported) {
    // Ten frames need 20 samples but the synthesiser gives 4. The mismatch shows when the samples
    // are requested, not at construction.
    const AudioClip clip("Short", 10, [] { return std::vector<int16_t>(4); });
    EXPECT_THROW((void)clip.Samples(), std::logic_error);
}

TEST(AudioClips, UnknownNamesAreNotFoundAndNamesAreCaseSensitive) {
    const AudioClips clips = StandardClips();
    EXPECT_EQ(clips.Find("Nope"), nullptr);
    EXPECT_EQ(clips.Find("theme"), nullptr);
    // The usual spelling must miss, because the clip is registered as ButtonCicck.
    EXPECT_EQ(clips.Find("ButtonClick"), nullptr);
    EXPECT_NE(clips.Find("ButtonCicck"), nullptr);
}

}  // namespace
}  // namespace rt
