// A duel across a fleet: three runfire-rooms processes sharing a real redis-server, Ann's game on the first server
// and Ben's on the third. Ben finds Ann's room in his lobby, taps it, is redirected to Ann's server and the match
// between the two bodies runs there. With RUNFIRE_FLEET_SERVERS set ("HOST:PORT,HOST:PORT,..." of a fleet already
// running, as the service test's servers under systemd), the duel plays on those instead: Ann on the first, Ben on
// the last.
#include "support/launch/launch.h"

#include "duel_sides.h"
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

using nlohmann::json;

constexpr int kMatchStartFrame = 420;
constexpr int kBodiesFrame = 700;  // both at their walls, before the first shot
constexpr int kRunEndFrame = 1150;

/// The addresses in RUNFIRE_FLEET_SERVERS, or none.
std::vector<std::string> GivenFleet() {
    std::vector<std::string> addresses;
    const char* given = std::getenv("RUNFIRE_FLEET_SERVERS");
    std::string rest = given ? given : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        addresses.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return addresses;
}

TEST(FleetDuel, BenJoinsAnnsRoomOnAnotherServerThroughARedirectAndBothBodiesMeet) {
    std::unique_ptr<rooms::launch::RedisProcess> redis;
    std::vector<std::unique_ptr<rooms::launch::ServerProcess>> servers;
    std::vector<std::string> fleet = GivenFleet();
    if (fleet.empty()) {
        try {
            redis = std::make_unique<rooms::launch::RedisProcess>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no redis-server: " << e.what();
        }
        for (int i = 0; i < 3; ++i) {
            rooms::launch::ServerPlace place;
            place.port = rooms::launch::FreeUdpPort();
            const std::string address = rooms::launch::LoopbackAddress(place.port);
            servers.push_back(std::make_unique<rooms::launch::ServerProcess>(
                std::vector<std::string>{"--directory", redis->Url(), "--directory-key-file", redis->KeyFile(),
                                         "--advertise", address},
                rooms::launch::BuiltServerBinary(), place));
            fleet.push_back(address);
        }
    }
    ASSERT_GE(fleet.size(), 2u) << "RUNFIRE_FLEET_SERVERS names fewer than two servers";

    const std::filesystem::path root = MakeTempDir("runfire-fleet-duel");
    Side ann = MakeSide("Ann", root / "ann", 1, kRunEndFrame);
    Side ben = MakeSide("Ben", root / "ben", 2, kRunEndFrame);
    MeetInARoom(ann, ben);
    ann.Click(kMatchStartFrame, "Canvas/Room/Start");
    ben.dumpFrames.push_back(290);  // his list before the tap
    ann.dumpFrames.push_back(kMatchStartFrame - 10);
    TakeWalls(ann, ben, 480);
    ann.At(740, {{"press", "Shoot Joystick "}});
    ann.At(1000, {{"release", "Shoot Joystick "}});
    ann.dumpFrames.push_back(kBodiesFrame);
    ben.dumpFrames.push_back(kBodiesFrame);
    ann.Prepare();
    ben.Prepare();
    const std::string both = "(" + ann.Command(fleet.front()) + ") & (" + ben.Command(fleet.back()) + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0) << ReadText(ann.ErrorFile()) << ReadText(ben.ErrorFile());

    // Ben's lobby, on another server, listed Ann's room; after the tap he is in it with her, on her server.
    EXPECT_EQ(ben.Read(290)["services"]["rooms"]["server"], fleet.back());
    EXPECT_TRUE(DumpedObject(ben.Read(290), "Canvas/Title/Rooms/duel")["activeInHierarchy"].get<bool>());
    EXPECT_EQ(Label(ann.Read(kMatchStartFrame - 10), "Canvas/Room/Members/Ben/Label"), "Ben");
    for (const Side* side : {&ann, &ben}) {
        const json inMatch = side->Read(kBodiesFrame);
        EXPECT_EQ(inMatch["scene"]["name"], "Multiplayer") << side->name;
        EXPECT_EQ(WithComponent(inMatch, "PlayerMulti").size(), 2u) << side->name << ": its own body and the other's";
        EXPECT_EQ(inMatch["services"]["rooms"]["server"], fleet.front()) << side->name;
        const json last = json::parse(ReadText(side->dir / "end.json"));
        EXPECT_EQ(last["log"]["errors"], 0) << side->name << ": see " << side->dir / "run.log";
    }
    // Ann's shots reached Ben's body: his side counted the hits.
    EXPECT_GE(Count(ann.Log(), " info PlayerMultiplayer\n") + Count(ben.Log(), " info PlayerMultiplayer\n"), 1u);
    if (!HasFailure()) std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rt::testing
