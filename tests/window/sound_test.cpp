// The game's sound as a player hears it: the real game in a window with SDL's disk audio driver, which writes what
// the mixer sends to the device into a file (44100 Hz, 16-bit stereo) at the pace of real playback. A stretch of
// play is the stretch of the file between two moments the state dumps mark.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFrameBytes = 4;      // one stereo frame of two 16-bit samples
constexpr size_t kBlockFrames = 4410;  // 100 ms

// Bytes of sound written so far: where the file is now.
size_t Heard(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<size_t>(size) / kFrameBytes * kFrameBytes;
}

// What was heard between two places of the file, by 100 ms blocks.
struct Stretch {
    std::vector<double> rms;  // of each block, 0..32767
    std::vector<int> peak;    // of each block

    [[nodiscard]] double Rms() const {
        double sum = 0.0;
        for (double r : rms)
            sum += r * r;
        return rms.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(rms.size()));
    }
    [[nodiscard]] int Peak() const { return peak.empty() ? 0 : *std::max_element(peak.begin(), peak.end()); }
    // Blocks louder at their peak than `level`.
    [[nodiscard]] int LouderThan(double level) const {
        return static_cast<int>(std::count_if(peak.begin(), peak.end(), [&](int p) { return p > level; }));
    }
};

Stretch Listen(const fs::path& file, size_t from, size_t to) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> samples((to - from) / sizeof(int16_t));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    samples.resize(static_cast<size_t>(in.gcount()) / sizeof(int16_t));
    Stretch stretch;
    for (size_t at = 0; at + kBlockFrames * 2 <= samples.size(); at += kBlockFrames * 2) {
        double sum = 0.0;
        int peak = 0;
        for (size_t i = at; i < at + kBlockFrames * 2; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        stretch.rms.push_back(std::sqrt(sum / (kBlockFrames * 2)));
        stretch.peak.push_back(peak);
    }
    return stretch;
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
        WriteTutorialsDoneSave(dir / "data");
    }

    // Starts the game in a window with the disk driver and `script` as its input.
    WindowedGame Start(const XServer& x, const std::string& scene, const std::string& script) {
        std::ofstream(dir / "input.json") << script;
        return WindowedGame(x, RUNFIRE_BINARY, dir,
                            {"--scene", scene, "--frames", "100000", "--input", (dir / "input.json").string()},
                            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
    }
    // Where the sound file is once the game has run `frame` frames.
    size_t At(WindowedGame& game, int frame) {
        game.WaitForState([&](const nlohmann::json& state) { return state.at("frame").get<int>() >= frame; });
        return Heard(sound);
    }

    fs::path dir = MakeTempDir("window-sound");
    fs::path sound = dir / "sound.raw";
};

// In the easy run: the music plays; holding fire for two seconds makes shots that stand out of it; under the pause
// panel the music plays on (the pause stops the game's clock, and sound runs on real time), with no shot in it.
TEST_F(Sound, AShotIsHeardOverTheMusicAndTheMusicPlaysOnUnderThePausePanel) {
    XServer x;
    WindowedGame game = Start(x, "4", R"([{"frame": 300, "key": "space", "down": true},
                                          {"frame": 420, "key": "space", "down": false},
                                          {"frame": 480, "key": "escape", "down": true},
                                          {"frame": 485, "key": "escape", "down": false}])");
    const size_t fireFrom = At(game, 300);
    const size_t fireTo = At(game, 420);
    const size_t pausedFrom = At(game, 520);
    const size_t pausedTo = At(game, 640);
    const nlohmann::json state = game.State();
    EXPECT_EQ(game.Stop(), 0) << ReadText(dir / "err.txt");
    EXPECT_TRUE(DumpedObject(state, "Canvas/Paused").at("active").get<bool>());
    EXPECT_LE(DumpedFields(state, "Player/gun1", "ShootScript").at("magazine").get<int>(), 30 - 4);

    // Paused, nobody shoots: what is heard is the music alone.
    const Stretch paused = Listen(sound, pausedFrom, pausedTo);
    ASSERT_GE(paused.rms.size(), 15u);
    EXPECT_GT(paused.Rms(), 500.0) << "the music plays on under the pause panel";
    // A shot every 0.3 s for two seconds: blocks well above the music's loudest.
    const Stretch firing = Listen(sound, fireFrom, fireTo);
    ASSERT_GE(firing.rms.size(), 15u);
    EXPECT_GE(firing.LouderThan(paused.Peak() * 1.15), 3)
        << "music peak " << paused.Peak() << ", firing peak " << firing.Peak();
}

// On the settings screen: the music at full volume, then the volume slider at its lowest (−40 dB): a hundredth.
TEST_F(Sound, TheVolumeSliderLowersWhatIsHeard) {
    XServer x;
    WindowedGame game = Start(x, "3", R"([{"frame": 200, "click": "Canvas/Menu/Settings"},
                                          {"frame": 220, "slide": "Canvas/Settings/Volume", "value": -40}])");
    const size_t fullFrom = At(game, 60);
    const size_t fullTo = At(game, 180);
    const size_t lowFrom = At(game, 240);
    const size_t lowTo = At(game, 360);
    EXPECT_EQ(game.Stop(), 0) << ReadText(dir / "err.txt");
    const Stretch full = Listen(sound, fullFrom, fullTo);
    const Stretch low = Listen(sound, lowFrom, lowTo);
    ASSERT_GE(full.rms.size(), 15u);
    ASSERT_GE(low.rms.size(), 15u);
    EXPECT_GT(full.Rms(), 500.0);
    EXPECT_LT(low.Rms(), full.Rms() * 0.05) << "full " << full.Rms() << ", lowest " << low.Rms();
    EXPECT_GT(low.Rms(), 0.0) << "the lowest volume is quiet, not off";
}

}  // namespace
}  // namespace rt::testing
