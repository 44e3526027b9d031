// Purchases under SIGKILL: the real binary opens the main menu, goes to the shop and buys the knife, the rifle and
// the shotgun one after the other through their buttons; it is killed at a random moment, many times over, each
// time from the same profile. Whatever moment the kill lands on, the stored balance plus the prices of the owned
// guns must be the balance the profile started with: never a gun without its price paid, never a price without
// its gun, and never a store moved aside as broken.
#include "catalogue/prefs.h"
#include "platform/base/log.h"
#include "platform/storage/preferences.h"
#include "progress/shop.h"

#include "harness.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace rt::testing::purchase_kill {
namespace {

constexpr int kRounds = 110;
constexpr int32_t kStartBalance = 400;
constexpr int kFrames = 16;

// The purchases sit some frames apart (frames are paced to real time), so that a kill can land before, between
// and after them.
nlohmann::json ShoppingScript() {
    return nlohmann::json::array({
        {{"frame", 2}, {"click", "Canvas/Menu/Shop"}},
        {{"frame", 4}, {"click", "Canvas/Shop/KnifeBuy"}},
        {{"frame", 8}, {"click", "Canvas/Shop/RifleButton"}},
        {{"frame", 12}, {"click", "Canvas/Shop/ShotGunBuy"}},
    });
}

pid_t StartGame(const std::filesystem::path& dir) {
    const pid_t child = fork();
    if (child != 0) return child;
    const std::string data = (dir / "data").string();
    const std::string log = (dir / "run.log").string();
    const std::string input = (dir / "input.json").string();
    const std::string frames = std::to_string(kFrames);
    // Quiet: the parent reads the files, not the output.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(RUNFIRE_BINARY, RUNFIRE_BINARY, "--headless", "--realtime", "--data-dir", data.c_str(), "--log", log.c_str(),
          "--scene", "3", "--input", input.c_str(), "--frames", frames.c_str(), "--ads-fill-seconds", "1000",
          static_cast<char*>(nullptr));
    _exit(127);
}

// A player who has done the tutorials and holds the starting balance, in a fresh data folder.
void FreshProfile(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir / "data");
    WriteTutorialsDoneSave(dir / "data");
    Log log;
    Preferences prefs(dir / "data" / Preferences::kFileName, log);
    prefs.SetInt(catalogue::kT12.key, catalogue::kTutorialBothDone);
    prefs.SetInt(catalogue::kCoin.key, kStartBalance);
}

struct Stored {
    int32_t coin = 0;
    int owned = 0;     ///< guns owned
    int32_t paid = 0;  ///< their prices
    bool marksValid = true;
};

Stored ReadStore(const std::filesystem::path& dir) {
    Log log;
    Preferences prefs(dir / "data" / Preferences::kFileName, log);
    Stored stored;
    stored.coin = prefs.GetInt(catalogue::kCoin.key, -1);
    const struct {
        catalogue::IntPref key;
        int32_t ownedValue;
        int32_t price;
    } guns[] = {{catalogue::kC4, 4, Shop::kKnifePrice},
                {catalogue::kC2, 2, Shop::kRiflePrice},
                {catalogue::kC3, 3, Shop::kShotGunPrice}};
    for (const auto& gun : guns) {
        const int32_t mark = prefs.GetInt(gun.key.key, 0);
        if (mark == gun.ownedValue) {
            ++stored.owned;
            stored.paid += gun.price;
        } else if (mark != 0) {
            stored.marksValid = false;
        }
    }
    return stored;
}

TEST(Purchases, AddUpWhereverASigkillLands) {
    const auto dir = MakeTempDir("purchase-kill");
    std::ofstream(dir / "input.json") << ShoppingScript().dump();

    // One whole run: everything is bought, and its length bounds the moments the kills are drawn from.
    FreshProfile(dir);
    const auto started = std::chrono::steady_clock::now();
    const pid_t whole = StartGame(dir);
    ASSERT_GT(whole, 0);
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    const auto runMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const Stored all = ReadStore(dir);
    ASSERT_EQ(all.owned, 3);
    ASSERT_EQ(all.coin, kStartBalance - all.paid);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, static_cast<long>(runMicroseconds));
    int partly = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FreshProfile(dir);
        const pid_t child = StartGame(dir);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const Stored stored = ReadStore(dir);
        EXPECT_TRUE(stored.marksValid);
        ASSERT_EQ(stored.coin + stored.paid, kStartBalance)
            << stored.owned << " guns owned, " << stored.coin << " coins stored";
        partly += stored.owned > 0 && stored.owned < 3;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
            ASSERT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    }
    RecordProperty("killsBetweenPurchases", partly);
    // The purchases take about half of a run: many kills must have landed between two of them.
    EXPECT_GT(partly, 0);
}

}  // namespace
}  // namespace rt::testing::purchase_kill
