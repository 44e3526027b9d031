// Two real `runfire --headless` processes and no room server: the first hosts an embedded one, the second finds it,
// and both end up in one room.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace rt::testing {
namespace {

// A UDP port that nothing uses right now on loopback.
int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(TwoProcesses, FindEachOtherThroughTheEmbeddedServer) {
    const auto dir = MakeTempDir("runfire-meet");
    const std::string rooms = "RUNFIRE_ROOMS=127.0.0.1:" + std::to_string(FreeUdpPort());
    auto command = [&](const char* name, int frames) {
        const auto d = dir / name;
        std::filesystem::create_directories(d);
        return rooms + " '" RUNFIRE_BINARY "' --headless --realtime --frames " + std::to_string(frames) +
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
