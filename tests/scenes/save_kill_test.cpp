// Save files under SIGKILL: the real binary runs a main menu whose progress component rewrites "player.data" with
// new content in every frame; it is killed at a random moment, many times over. Once the file has existed, every
// kill must leave a file that loads as a PlayerData, nothing may be moved aside as broken, and the temp files of
// killed writes must not pile up.
#include "platform/base/log.h"
#include "platform/storage/files.h"
#include "progress/player_data.h"

#include "harness.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace rt::testing {
namespace {

constexpr int kRounds = 110;
constexpr int kMinKillDelayUs = 5000;
constexpr int kMaxKillDelayUs = 120000;

// A main menu whose save conditions hold (length and width above 0) and whose tutorial counter grows by one per
// frame, so that every frame's "player.data" differs from the last one and is really written.
constexpr const char* kMenuScene = R"({ "name": "MainMenus", "objects": [
  { "name": "Progress", "components": [
      {"type": "SavingNumbers", "length": 150, "width": 120},
      {"type": "Scene2", "saving": "@Progress:SavingNumbers"} ] } ] })";

pid_t StartGame(const std::filesystem::path& dir, const std::filesystem::path& scene) {
    const pid_t child = fork();
    if (child != 0) return child;
    const std::string data = (dir / "data").string();
    const std::string log = (dir / "run.log").string();
    const std::string file = scene.string();
    // Quiet: the parent reads the files, not the output.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(RUNFIRE_BINARY, RUNFIRE_BINARY, "--headless", "--data-dir", data.c_str(), "--log", log.c_str(), "--scene",
          file.c_str(), "--frames", "100000000", static_cast<char*>(nullptr));
    _exit(127);
}

// How long a start takes until the menu has rewritten player.data at least once, in microseconds (0: not within 10 s);
// the game is killed then.
int StartUpMicroseconds(const std::filesystem::path& dir, const std::filesystem::path& scene, const std::string& path) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = StartGame(dir, scene);
    int elapsed = 0;
    while (child > 0 && elapsed < 10'000'000) {
        LogOptions quiet;
        quiet.capture = true;
        Log log(quiet);
        Files files(dir / "data", log);
        if (files.Exists(path)) {
            const auto record = files.LoadRecord(path);
            const auto data = record ? PlayerData::FromRecord(*record) : std::nullopt;
            if (data && data->level > 1) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        elapsed = static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return elapsed < 10'000'000 ? std::max(elapsed, 1) : 0;
}

TEST(SaveFiles, SurviveSigkillWhileTheMenuRewritesThemEveryFrame) {
    const auto dir = MakeTempDir("save-kill");
    const auto scene = dir / "menu.json";
    std::ofstream(scene) << kMenuScene;
    const std::string path = (dir / "data").string() + "/player.data";

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A loaded machine (or a sanitizer build) starts the game more slowly: the kills are spread from the same start-up
    // time on, measured once here, so that most still land while the menu is writing.
    const int startUpUs = StartUpMicroseconds(dir, scene, path);
    ASSERT_GT(startUpUs, 0) << "the menu never wrote player.data";
    std::filesystem::remove_all(dir / "data");
    std::uniform_int_distribution<int> delay(kMinKillDelayUs + startUpUs / 2, kMaxKillDelayUs + startUpUs);

    bool existed = false;
    int killedAfterWrites = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = StartGame(dir, scene);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself with status " << status;

        LogOptions capture;
        capture.capture = true;
        Log log(capture);
        Files files(dir / "data", log);
        if (!files.Exists(path)) {
            ASSERT_FALSE(existed) << "player.data vanished";
            continue;
        }
        existed = true;
        const auto record = files.LoadRecord(path);
        ASSERT_TRUE(record.has_value()) << (log.Captured().empty() ? "" : log.Captured().front().text);
        const auto data = PlayerData::FromRecord(*record);
        ASSERT_TRUE(data.has_value()) << "player.data holds something else than a PlayerData";
        EXPECT_EQ(data->length, 150);
        EXPECT_EQ(data->width, 120);
        if (data->level > 1) ++killedAfterWrites;
    }
    EXPECT_TRUE(existed);
    EXPECT_GT(killedAfterWrites, kRounds / 2) << "most kills should land while the menu is writing";
    int temps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".broken-"), std::string::npos) << name;
        temps += name.find(".tmp-") != std::string::npos;
    }
    // A kill mid-write leaves its temp file; the next start's first write removes it, so at most the last remains.
    EXPECT_LE(temps, 1);
}

}  // namespace
}  // namespace rt::testing
