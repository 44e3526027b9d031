// Redis lost and found again: the directory says it is unavailable, refuses requests at once and logs one line;
// once Redis is back it registers again with its rooms and sees the fleet anew.
#include "server/fleet_keys.h"
#include "server/room_server.h"

#include "fleet_fixture.h"

namespace rooms::fleet_test {
namespace {

TEST_F(FleetTest, LostRedisRefusesRequestsAtOnceAndFoundAgainRegistersAgain) {
    Start("alpha", 1.0);
    Start("beta", 1.0);
    ASSERT_TRUE(AllAvailable());
    std::optional<DirectoryResult> claimed;
    Of("alpha").Claim("duel", "alpha", [&](DirectoryResult result) { claimed = result; });
    ServerReport report;
    report.load = 2;
    report.rooms = {{"duel", 2, 2, true, true}};
    Of("alpha").Report(report);
    ASSERT_TRUE(PumpUntil([&] { return claimed && !Of("beta").Fleet().empty(); }));
    ASSERT_TRUE(claimed->Ok());

    redis->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !Of("alpha").Available() && !Of("beta").Available(); }));
    EXPECT_TRUE(Of("beta").Fleet().empty());

    // Requests are answered in the next poll, without waiting on Redis.
    std::optional<DirectoryResult> refused;
    std::optional<std::string> seatError;
    std::optional<std::optional<Seat>> taken;
    Of("alpha").Claim("other", "alpha", [&](DirectoryResult result) { refused = result; });
    Of("alpha").HoldSeat({Seat::Kind::Join, "duel", "n", "beta"},
                         [&](DirectoryResult result, std::string) { seatError = result.error; });
    Of("alpha").TakeSeat(std::string(32, 'a'), Seat{}, [&](std::optional<Seat> seat) { taken = seat; });
    Of("alpha").Poll(0.0);
    ASSERT_TRUE(refused && seatError && taken);
    EXPECT_EQ(refused->error, kDirectoryDownText);
    EXPECT_TRUE(refused->unreachable);
    EXPECT_EQ(*seatError, kDirectoryDownText);
    EXPECT_EQ(*taken, std::nullopt);

    // A report made meanwhile is what the server registers with once Redis is back.
    report.rooms.push_back({"later", 1, 2, true, true});
    Of("alpha").Report(report);
    PumpFor(1.5);  // through several retries
    for (const std::string id : {"alpha", "beta"}) {
        const auto lines = LinesOf(id, "unreachable");
        ASSERT_EQ(lines.size(), 1U) << id;
        EXPECT_NE(lines[0].find("room directory " + redis->Url(kDatabase) + ": unreachable ("), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find("serving this server's rooms only, retrying"), std::string::npos) << lines[0];
    }

    redis->Start();  // empty: everything has to be written again
    ASSERT_TRUE(PumpUntil([&] { return Of("alpha").Available() && Of("beta").Available(); }, 6.0));
    EXPECT_EQ(LinesOf("alpha", "reachable again").size(), 1U);
    EXPECT_EQ(ClaimOf("duel"), "alpha");
    EXPECT_EQ(ClaimOf("later"), "alpha");
    EXPECT_TRUE(Get(KeyOf(kServerKeyPrefix, "alpha")).has_value());
    ASSERT_TRUE(PumpUntil([&] { return !Of("beta").Fleet().empty() && Of("beta").Fleet()[0].rooms == report.rooms; }));
    EXPECT_EQ(Of("beta").Fleet()[0].id, "alpha");

    std::optional<DirectoryResult> again;
    Of("beta").Claim("duel", "beta", [&](DirectoryResult result) { again = result; });
    ASSERT_TRUE(PumpUntil([&] { return again.has_value(); }));
    EXPECT_FALSE(again->Ok());
}

TEST_F(FleetTest, DirectoryThatNeverReachesRedisLogsOnceAndStaysUnavailable) {
    const uint16_t port = redis->Port();
    redis->Stop();
    RedisDirectoryOptions options;
    options.url = "redis://127.0.0.1:" + std::to_string(port) + "/1";
    options.keyFile = redis->KeyFile();
    options.serverId = "lonely";
    options.advertise = "127.0.0.1:7777";
    std::vector<std::string> lines;
    std::vector<LogPriority> priorities;
    options.log = [&](LogPriority priority, std::string_view line) {
        lines.emplace_back(line);
        priorities.push_back(priority);
    };
    RedisDirectory directory(options);
    std::optional<DirectoryResult> claimed;
    directory.Claim("duel", "lonely", [&](DirectoryResult result) { claimed = result; });
    directory.Poll(0.0);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->error, kDirectoryDownText);
    EXPECT_TRUE(claimed->unreachable);
    EXPECT_TRUE(launch::PumpUntil([&] { directory.Poll(0.0); }, [&] { return lines.size() == 1; }));
    (void)launch::PumpUntil([&] { directory.Poll(0.0); }, [] { return false; }, 1.0);
    EXPECT_FALSE(directory.Available());
    ASSERT_EQ(lines.size(), 1U);
    // An operator filtering the journal for what needs action (journalctl -p warning) sees it.
    EXPECT_EQ(priorities[0], LogPriority::Warning) << lines[0];
}

}  // namespace
}  // namespace rooms::fleet_test
