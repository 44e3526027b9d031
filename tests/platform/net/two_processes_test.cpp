// Two real `runfire --headless` processes and no room server: the first hosts an embedded one, the second finds it,
// and both end up in one room.
#include "support/launch/launch.h"

#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace rt::testing {
namespace {

TEST(TwoProcesses, FindEachOtherThroughTheEmbeddedServer) {
    const auto dir = MakeTempDir("runfire-meet");
    const std::string serverSetting = "RUNFIRE_ROOMS=" + rooms::launch::LoopbackAddress(rooms::launch::FreeUdpPort());
    auto command = [&](const char* name, int frames) {
        const auto d = dir / name;
        std::filesystem::create_directories(d);
        return serverSetting + " '" RUNFIRE_BINARY "' --headless --realtime --frames " + std::to_string(frames) +
               " --data-dir '" + (d / "data").string() + "' --log '" + (d / "run.log").string() + "' --scene '" +
               FIXTURES_DIR "/meet.json' --dump '" + (d / "dump.json").string() + "' 2>'" + (d / "err.txt").string() +
               "'";
    };
    // The first runs 4 s; the second starts 1 s later and runs 2 s, so both are in the room together.
    const std::string both = command("first", 240) + " & sleep 1; " + command("second", 120) + "; wait";
    ASSERT_EQ(std::system(both.c_str()), 0) << ReadText(dir / "first/err.txt") << ReadText(dir / "second/err.txt");

    const auto first = nlohmann::json::parse(ReadText(dir / "first/dump.json"));
    const auto second = nlohmann::json::parse(ReadText(dir / "second/dump.json"));
    const auto& a = DumpedFields(first, "Probe", "RoomProbe");
    const auto& b = DumpedFields(second, "Probe", "RoomProbe");
    EXPECT_EQ(a["hosting"], true) << "the first found no server and hosted one";
    EXPECT_EQ(b["hosting"], false) << "the second found the first's server";
    EXPECT_EQ(a["joinedActor"], 1);
    EXPECT_EQ(b["joinedActor"], 2);
    EXPECT_EQ(a["peakMembers"], 2);
    EXPECT_EQ(b["peakMembers"], 2);
    EXPECT_EQ(first["log"]["errors"], 0) << ReadText(dir / "first/run.log");
    EXPECT_EQ(second["log"]["errors"], 0) << ReadText(dir / "second/run.log");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::testing
