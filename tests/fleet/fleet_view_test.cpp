// Servers of a fleet see each other's reports, and lose sight of a server that leaves or dies.
#include "server/fleet_keys.h"

#include "fleet_fixture.h"
#include <gmock/gmock.h>

namespace rooms::fleet_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ServerReport ReportOf(size_t load, std::vector<RoomListing> rooms, bool draining = false) {
    ServerReport report;
    report.load = load;
    report.capacity = 1024;
    report.draining = draining;
    report.rooms = std::move(rooms);
    return report;
}

const FleetServer* Find(const std::vector<FleetServer>& fleet, const std::string& id) {
    for (const FleetServer& server : fleet)
        if (server.id == id) return &server;
    return nullptr;
}

TEST_F(FleetTest, EveryServerSeesTheOthersReportsButNotItself) {
    Start("alpha");
    Start("beta");
    Start("gamma");
    ASSERT_TRUE(AllAvailable());
    const RoomListing duel{"duel", 1, 2, true, true};
    const RoomListing secret{"secret", 2, 2, false, false};
    Of("alpha").Report(ReportOf(3, {duel, secret}));
    Of("beta").Report(ReportOf(1, {}));

    const auto sees = [this](const std::string& who, const std::string& other, const ServerReport& report) {
        const FleetServer* server = Find(Of(who).Fleet(), other);
        return server != nullptr && server->load == report.load && server->rooms == report.rooms &&
               server->capacity == report.capacity && server->draining == report.draining;
    };
    ASSERT_TRUE(PumpUntil([&] {
        return sees("beta", "alpha", ReportOf(3, {duel, secret})) &&
               sees("gamma", "alpha", ReportOf(3, {duel, secret})) && sees("alpha", "beta", ReportOf(1, {}));
    }));
    EXPECT_THAT(FleetIds("alpha"), ElementsAre("beta", "gamma"));
    EXPECT_THAT(FleetIds("gamma"), ElementsAre("alpha", "beta"));
    EXPECT_EQ(Find(Of("gamma").Fleet(), "alpha")->address, "127.0.0.1:20000");

    // A change, draining included, reaches the others and moves their revision on.
    const uint64_t before = Of("gamma").FleetRevision();
    Of("alpha").Report(ReportOf(2, {duel}, true));
    ASSERT_TRUE(PumpUntil([&] { return sees("gamma", "alpha", ReportOf(2, {duel}, true)); }));
    EXPECT_NE(Of("gamma").FleetRevision(), before);

    // Heartbeats that change nothing leave the revision alone.
    const uint64_t settled = Of("gamma").FleetRevision();
    PumpFor(1.0);
    EXPECT_EQ(Of("gamma").FleetRevision(), settled);
}

TEST_F(FleetTest, ServerThatStopsSaysGoodbyeAndTakesItsEntryAndClaimsAlong) {
    // A time to live far beyond the wait: only the goodbye can take the server out of the others' fleet.
    Start("alpha", 60.0);
    Start("beta", 60.0);
    ASSERT_TRUE(AllAvailable());
    std::optional<DirectoryResult> claimed;
    Of("alpha").Claim("duel", "alpha", [&](DirectoryResult result) { claimed = result; });
    ASSERT_TRUE(PumpUntil([&] { return claimed.has_value(); }));
    ASSERT_TRUE(claimed->Ok()) << claimed->error;
    Of("alpha").Report(ReportOf(1, {{"duel", 1, 2, true, true}}));
    ASSERT_TRUE(PumpUntil([&] { return Find(Of("beta").Fleet(), "alpha") != nullptr; }));

    Destroy("alpha");
    EXPECT_TRUE(PumpUntil([&] { return Of("beta").Fleet().empty(); }));
    EXPECT_EQ(Get(KeyOf(kServerKeyPrefix, "alpha")), std::nullopt);
    EXPECT_EQ(Get(KeyOf(kRoomKeyPrefix, "duel")), std::nullopt);
}

TEST_F(FleetTest, ServerThatDiesDropsOutWithinItsTimeToLiveAndItsClaimsExpire) {
    Start("alpha", 1.0);
    Start("beta", 1.0);
    ASSERT_TRUE(AllAvailable());
    std::optional<DirectoryResult> claimed;
    Of("alpha").Claim("duel", "alpha", [&](DirectoryResult result) { claimed = result; });
    Of("alpha").Report(ReportOf(1, {{"duel", 1, 2, true, true}}));
    ASSERT_TRUE(PumpUntil([&] { return claimed.has_value() && Find(Of("beta").Fleet(), "alpha") != nullptr; }));
    ASSERT_TRUE(claimed->Ok());

    Of("alpha").Abandon();
    ASSERT_TRUE(PumpUntil([&] { return Of("beta").Fleet().empty(); }));
    ASSERT_TRUE(
        PumpUntil([&] { return !Get(KeyOf(kRoomKeyPrefix, "duel")) && !Get(KeyOf(kServerKeyPrefix, "alpha")); }));

    // The name is free for the fleet again.
    std::optional<DirectoryResult> taken;
    Of("beta").Claim("duel", "beta", [&](DirectoryResult result) { taken = result; });
    ASSERT_TRUE(PumpUntil([&] { return taken.has_value(); }));
    EXPECT_TRUE(taken->Ok()) << taken->error;
    EXPECT_THAT(FleetIds("beta"), IsEmpty());
}

}  // namespace
}  // namespace rooms::fleet_test
