// The duel on a bad network: runfire-rooms and two headless runfire clients, each in a network namespace of its own,
// wired through virtual switches with 80 ms ± 20 ms each way and 3% loss in each direction, a match at the shortest
// duration played by input scripts, with one client's link cut for a while in the middle of it. Each scenario has a
// lab of its own, so they run side by side. They skip, saying why, where namespaces cannot be made.
#include "support/launch/launch.h"

#include "duel_sides.h"
#include "headless_run.h"
#include "network_lab.h"
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

using nlohmann::json;

constexpr const char* kDelay = "80+20";  // milliseconds each way: 60 to 100
constexpr int kLossPercent = 3;
constexpr uint16_t kRoomsPort = 7777;

constexpr int kFps = 60;
constexpr int kStartFrame = 480;  // the master starts the match 8 s in
constexpr int kWallsFrom = 540;
constexpr int kFirstKillFrom = 800, kFirstKillTo = 1060;
constexpr int kBenWalksBack = 1200;  // after the respawn 5 s after the first death
constexpr int kSecondKillFrom = 1500, kSecondKillTo = 1760;
constexpr int kKillsDoneFrame = 2360;  // both deaths and the respawn have happened
constexpr int kCutFrame = 2400;        // Ben's link goes at this frame of his run
constexpr int kShortCutFrames = 3 * kFps;
constexpr int kLongCutFrames = 25 * kFps;  // longer than the room service's rejoin window
constexpr int kRejoinWindowFrames = 15 * kFps;
constexpr int kAfterCutFrame = 3000;  // well after the short cut, whatever the reconnection took
constexpr int kBenMovesFrom = 3060, kBenMovesTo = 3120;
constexpr int kScoreboardFrame = 6720;  // 112 s: the time is up on both
constexpr int kLastFrame = kScoreboardFrame + 30;

const std::string kHit = " info PlayerMultiplayer\n";
const std::string kDeath = " info Died\n";

/// When each line of a run's log ending in `line` was written, in seconds (the lines are stamped
/// "YYYY-MM-DD HH:MM:SS.mmm ...").
std::vector<double> LoggedAt(const std::string& log, const std::string& line) {
    std::vector<double> times;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) {
        const size_t start = log.rfind('\n', at);
        std::tm stamp{};
        double seconds = 0;
        if (std::sscanf(log.c_str() + (start == std::string::npos ? 0 : start + 1), "%d-%d-%d %d:%d:%lf",
                        &stamp.tm_year, &stamp.tm_mon, &stamp.tm_mday, &stamp.tm_hour, &stamp.tm_min, &seconds) != 6)
            continue;
        stamp.tm_year -= 1900;
        stamp.tm_mon -= 1;
        times.push_back(static_cast<double>(timegm(&stamp)) + seconds);
    }
    return times;
}

/// The x positions of the bodies in a dump, smallest first: Ann's body stands at the left wall, Ben's to its right.
std::vector<double> BodiesX(const json& dump) {
    std::vector<double> xs;
    for (const json* body : WithComponent(dump, "PlayerMulti"))
        xs.push_back((*body)["position"][0].get<double>());
    std::sort(xs.begin(), xs.end());
    return xs;
}

class Chaos : public ::testing::Test {
protected:
    std::filesystem::path root = MakeTempDir("runfire-chaos");
    Side ann = MakeSide("Ann", root / "ann", 1, kLastFrame);
    Side ben = MakeSide("Ben", root / "ben", 2, kLastFrame);
    std::optional<NetworkLab> lab;  // destroyed last: it ends whatever still runs inside it
    std::optional<rooms::launch::ServerProcess> server;
    std::vector<rooms::launch::ChildProcess> clients;

    /// Makes the lab of scenario `tag`, checks its delay with ping and sets its loss; skips where no lab can be made.
    void SetUpLab(const std::string& tag) {
        const std::string unavailable = NetworkLab::Unavailable();
        if (!unavailable.empty()) GTEST_SKIP() << "no network namespaces: " << unavailable;
        lab.emplace(tag, std::vector<std::string>{"server", "ann", "ben"}, kDelay);
        for (const char* host : {"ann", "ben"}) {
            (void)lab->Ping(host, "server", 1, 0.2);  // the first answer waits for the address resolution too
            const PingFigures delay = lab->Ping(host, "server", 10, 0.05);
            lab->DropAtRandom(host, kLossPercent);
            const PingFigures loss = lab->Ping(host, "server", 200, 0.01);
            std::printf(
                "lab %s: %s to server: round trip min/avg/max %.1f/%.1f/%.1f ms over %d pings; with %d%% "
                "loss each way %.1f%% of %d pings unanswered\n",
                tag.c_str(), host, delay.minMs, delay.averageMs, delay.maxMs, delay.sent, kLossPercent,
                loss.LossPercent(), loss.sent);
            std::fflush(stdout);
            ASSERT_EQ(delay.received, delay.sent) << host << ": the wire loses packets before any loss is set";
            // Each way takes at least 60 ms: below that the wire filter is not in the path.
            ASSERT_GE(delay.minMs, 115.0) << host << ": the wire does not delay";
            ASSERT_GT(loss.received, 0) << host;
        }
    }

    /// The duel both scenarios play: the lobby, and two kills of Ben by Ann, each of two shots that hit twice.
    void ScriptTheDuel() {
        MeetInARoom(ann, ben);
        ann.Click(kStartFrame, "Canvas/Room/Start");
        // Ann at the left wall fires along the floor at Ben at the right one, twice: Ben walks back there after
        // his respawn.
        TakeWalls(ann, ben, kWallsFrom);
        ann.At(kFirstKillFrom, {{"press", "Shoot Joystick "}});
        ann.At(kFirstKillTo, {{"release", "Shoot Joystick "}});
        ben.At(kBenWalksBack, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
        ben.At(kBenWalksBack + 240, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
        ann.At(kSecondKillFrom, {{"press", "Shoot Joystick "}});
        ann.At(kSecondKillTo, {{"release", "Shoot Joystick "}});
        for (Side* side : {&ann, &ben}) {
            side->dumpFrames.push_back(kKillsDoneFrame);
            side->dumpFrames.push_back(kScoreboardFrame);
        }
    }

    /// Starts the server and both clients in the lab, runs `during` while they play, and waits for both to end.
    void Play(const std::function<void()>& during = {}) {
        ann.Prepare();
        ben.Prepare();
        server.emplace(std::vector<std::string>{}, rooms::launch::BuiltServerBinary(),
                       rooms::launch::ServerPlace{lab->Enter("server"), lab->Address("server"), kRoomsPort});
        for (const Side* side : {&ann, &ben}) {
            std::vector<std::string> command = lab->Enter(side == &ann ? "ann" : "ben");
            command.insert(command.end(), {"env", "RUNFIRE_ROOMS=" + server->Address()});
            const std::vector<std::string> args = side->Args();
            command.insert(command.end(), args.begin(), args.end());
            clients.push_back(rooms::launch::ChildProcess::Spawn(command, side->ErrorFile()));
        }
        if (during) during();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLastFrame / kFps + 60);
        for (size_t i = 0; i < clients.size(); ++i) {
            const Side& side = i == 0 ? ann : ben;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const std::optional<int> code = clients[i].Wait(std::max(left, std::chrono::milliseconds(0)));
            ASSERT_TRUE(code.has_value()) << side.name << " did not end in time";
            ASSERT_EQ(*code, 0) << side.name << ": " << ReadText(side.ErrorFile());
        }
    }

    /// Cuts Ben's link from his frame kCutFrame until his frame kCutFrame + frames (dumps he writes).
    void CutBen(int frames) {
        ASSERT_TRUE(ben.Reached(kCutFrame, kCutFrame / kFps + 60)) << "Ben never reached frame " << kCutFrame;
        lab->Cut("ben");
        const bool reached = ben.Reached(kCutFrame + frames, frames / kFps + 30);
        lab->Mend("ben");
        ASSERT_TRUE(reached) << "Ben never reached frame " << kCutFrame + frames;
    }

    /// The two kills, as both members saw them: every hit counted once, one kill message per death.
    void ExpectTheKills() {
        const std::string annLog = ann.Log(), benLog = ben.Log();
        const std::vector<double> deaths = LoggedAt(benLog, kDeath);
        ASSERT_EQ(deaths.size(), 2u) << "see " << ben.dir / "run.log";
        EXPECT_EQ(Count(annLog, kDeath), 0u) << "see " << ann.dir / "run.log";
        // Each shot flies on both members, and each copy that hits Ben's body forwards 25 to his own copy: a death
        // takes four hits, so a hit counted twice would kill after three. The copies do not always agree (the
        // bodies stand a little apart on the two members), and a hit that comes after the death changes nothing,
        // so a burst may show more than four. Its hits come before the respawn 5 s after its death.
        std::vector<double> hits = LoggedAt(annLog, kHit);
        const std::vector<double> benHits = LoggedAt(benLog, kHit);
        hits.insert(hits.end(), benHits.begin(), benHits.end());
        for (size_t burst = 0; burst < deaths.size(); ++burst) {
            const double from = burst == 0 ? 0.0 : deaths[burst - 1] + 2.5, to = deaths[burst] + 2.5;
            const auto inBurst = std::count_if(hits.begin(), hits.end(), [&](double t) { return t > from && t <= to; });
            EXPECT_GE(inBurst, 4) << "burst " << burst << ": see " << root;
        }
        // One kill message per death: Ann counted two kills, Ben none.
        EXPECT_EQ(ann.Read(kKillsDoneFrame)["statics"]["PlayerHealthMulti.scoreIntPlayer1"], 2);
        EXPECT_EQ(ben.Read(kKillsDoneFrame)["statics"]["PlayerHealthMulti.scoreIntPlayer1"], 0);
    }

    /// The scoreboard of `side` at the match's end. With Ben still a member, Ann's row shows her two kills (Ben's
    /// room score) and Ben's none; without him, Ann's row stands alone.
    void ExpectScoreboard(const Side& side, bool withBen) {
        const json end = side.Read(kScoreboardFrame);
        EXPECT_TRUE(ShownIn(end, "Canvas/ScoreBoard")) << side.name;
        auto rows = ScoreboardRows(end);
        if (!withBen) {
            EXPECT_EQ(rows["0"].first, "Ann") << side.name;
            return;
        }
        EXPECT_EQ(rows["0"], std::make_pair(std::string("Ann"), std::string("2"))) << side.name;
        EXPECT_EQ(rows["1"], std::make_pair(std::string("Ben"), std::string("0"))) << side.name;
        const json scores = json::parse(end["prefs"].value("scores", std::string("{}")));
        ASSERT_EQ(scores.value("scores", json::array()).size(), 2u) << side.name << ": " << scores.dump();
        EXPECT_EQ(scores["scores"][0], json({{"name", "Ann"}, {"score", 2}})) << side.name;
        EXPECT_EQ(scores["scores"][1], json({{"name", "Ben"}, {"score", 0}})) << side.name;
    }

    void ExpectNoErrors(const Side& side) {
        const json last = json::parse(ReadText(side.dir / "end.json"));
        EXPECT_EQ(last["log"]["errors"], 0) << side.name << ": see " << side.dir / "run.log";
    }

    /// Both kills, and both members' scoreboards with them, without an error logged.
    void ExpectTheWholeMatchOnBoth() {
        ExpectTheKills();
        for (const Side* side : {&ann, &ben}) {
            ExpectScoreboard(*side, true);
            ExpectNoErrors(*side);
        }
    }

    void TearDown() override {
        clients.clear();
        server.reset();
        lab.reset();
        if (!HasFailure()) std::filesystem::remove_all(root);
    }
};

TEST_F(Chaos, AWholeMatchPlaysToTheScoreboardWithDelayAndLoss) {
    SetUpLab("a");
    if (IsSkipped() || HasFatalFailure()) return;
    ScriptTheDuel();
    Play();
    if (HasFatalFailure()) return;
    ExpectTheWholeMatchOnBoth();
}

TEST_F(Chaos, AThreeSecondCutShowsReconnectingAndTheMatchGoesOn) {
    SetUpLab("b");
    if (IsSkipped() || HasFatalFailure()) return;
    ScriptTheDuel();
    // Ben sees the overlay during the cut; afterwards he walks, and Ann sees his body move.
    ben.DumpEvery(kCutFrame, kCutFrame + kShortCutFrames + 240, 6);
    ben.dumpFrames.push_back(kAfterCutFrame);
    ben.At(kBenMovesFrom, {{"joystick", "Fixed Joystick"}, {"x", -1.0}});
    ben.At(kBenMovesTo, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
    ann.dumpFrames.push_back(kAfterCutFrame);
    ann.dumpFrames.push_back(kBenMovesTo + 60);
    Play([this] { CutBen(kShortCutFrames); });
    if (HasFatalFailure()) return;

    std::optional<int> shown, gone;
    for (int frame = kCutFrame; frame <= kCutFrame + kShortCutFrames + 240; frame += 6) {
        const json dump = ben.Read(frame);
        if (ShownIn(dump, "Canvas/Reconnecting")) {
            shown = shown.value_or(frame);
            EXPECT_EQ(Label(dump, "Canvas/Reconnecting/Message"), "Reconnecting…") << "frame " << frame;
        } else if (shown && !gone) {
            gone = frame;
        }
    }
    ASSERT_TRUE(shown) << "Ben never saw Canvas/Reconnecting between frames " << kCutFrame << " and "
                       << kCutFrame + kShortCutFrames + 240;
    std::printf("Ben saw \"Reconnecting…\" from %.1f s after the cut to %.1f s after it (the cut lasted %.1f s)\n",
                (*shown - kCutFrame) / double(kFps), gone ? (*gone - kCutFrame) / double(kFps) : -1.0,
                kShortCutFrames / double(kFps));
    // The match goes on: the overlay is gone, Ben is the same member, both bodies stand where they stood (a body
    // made again would stand at a spawn point), and Ann sees Ben's body walk afterwards.
    const json benBefore = ben.Read(kKillsDoneFrame), benAfter = ben.Read(kAfterCutFrame);
    EXPECT_FALSE(ShownIn(benAfter, "Canvas/Reconnecting"));
    EXPECT_EQ(benAfter["scene"]["name"], "Multiplayer");
    EXPECT_EQ(benAfter["services"]["rooms"]["state"], "in room");
    EXPECT_EQ(benAfter["services"]["rooms"]["actor"], benBefore["services"]["rooms"]["actor"]);
    for (const Side* side : {&ann, &ben}) {
        const std::vector<double> before = BodiesX(side->Read(kKillsDoneFrame));
        const std::vector<double> after = BodiesX(side->Read(kAfterCutFrame));
        ASSERT_EQ(before.size(), 2u) << side->name;
        ASSERT_EQ(after.size(), 2u) << side->name;
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(after[i], before[i], 0.5) << side->name << ": body " << i;
    }
    const std::vector<double> benWalked = BodiesX(ann.Read(kBenMovesTo + 60));
    ASSERT_EQ(benWalked.size(), 2u);
    EXPECT_LT(benWalked[1], BodiesX(ann.Read(kAfterCutFrame))[1] - 1.0) << "Ann did not see Ben walk after the cut";
    ExpectTheWholeMatchOnBoth();
}

TEST_F(Chaos, ACutLongerThanTheRejoinWindowLosesOneClientAndTheOtherPlaysOn) {
    SetUpLab("c");
    if (IsSkipped() || HasFatalFailure()) return;
    ScriptTheDuel();
    ben.DumpEvery(kCutFrame, kCutFrame + kLongCutFrames, 30);
    Play([this] { CutBen(kLongCutFrames); });
    if (HasFatalFailure()) return;

    // Ben first sees the reconnecting overlay, and the connection-lost panel only once the window has passed.
    std::optional<int> reconnecting, lost;
    for (int frame = kCutFrame; frame <= kCutFrame + kLongCutFrames; frame += 30) {
        const json dump = ben.Read(frame);
        if (!reconnecting && ShownIn(dump, "Canvas/Reconnecting")) reconnecting = frame;
        if (!lost && ShownIn(dump, "Canvas/ConnectionLost")) lost = frame;
    }
    ASSERT_TRUE(lost) << "Ben never saw Canvas/ConnectionLost in the " << kLongCutFrames / kFps << " s of the cut";
    std::printf("Ben saw \"Reconnecting…\" %.1f s and the connection-lost panel %.1f s after the cut\n",
                reconnecting ? (*reconnecting - kCutFrame) / double(kFps) : -1.0, (*lost - kCutFrame) / double(kFps));
    EXPECT_TRUE(reconnecting && *reconnecting < *lost) << "Ben saw no Canvas/Reconnecting before the panel";
    EXPECT_GE(*lost, kCutFrame + kRejoinWindowFrames) << "the panel came before the rejoin window had passed";
    // Ann's match runs to its end: her scoreboard, with her two kills.
    ExpectScoreboard(ann, false);
    ExpectNoErrors(ann);
}

}  // namespace
}  // namespace rt::testing
