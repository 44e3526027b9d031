// Servers of a fleet see each other's reports, and lose sight of a server that leaves or dies.
#include "server/fleet_json.h"
#include "server/fleet_keys.h"

#include "fleet_fixture.h"
#include <gmock/gmock.h>
#include <hiredis/hiredis.h>
#include <poll.h>

#include <chrono>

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

/// A subscriber of the fleet's channel of the test's own: the messages one server published.
class ChannelListener {
public:
    explicit ChannelListener(const RedisUrl& url) : link(url, 1.0) {
        const RedisReply subscribed = link.Command({"SUBSCRIBE", std::string(kFleetChannel)});
        if (!subscribed || subscribed->type != REDIS_REPLY_ARRAY) throw std::runtime_error("SUBSCRIBE failed");
    }
    /// The messages of server `id` that arrive within `seconds`.
    std::vector<std::string> From(const std::string& id, double seconds) {
        std::vector<std::string> messages;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            pollfd socket{link.Fd(), POLLIN, 0};
            if (poll(&socket, 1, 20) <= 0) continue;
            for (const RedisReply& reply : link.ReadArrived()) {
                if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) continue;
                const auto text = ReplyText(reply->element[2]);
                if (text && text->find("\"id\":\"" + id + "\"") != std::string_view::npos) messages.emplace_back(*text);
            }
        }
        return messages;
    }

private:
    RedisLink link;
};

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

TEST_F(FleetTest, ChangesTravelAsWhatChangedAndAServerThatMissedOneReadsTheWholeEntry) {
    Start("alpha", 3.0);
    Start("beta", 3.0);
    ASSERT_TRUE(AllAvailable());
    std::vector<RoomListing> rooms;
    for (int i = 0; i < 300; ++i)
        rooms.push_back({"room " + std::to_string(1000 + i), 1, 2, true, true});
    Of("alpha").Report(ReportOf(300, rooms));
    const auto betaSees = [&](const std::vector<RoomListing>& expected) {
        const FleetServer* alpha = Find(Of("beta").Fleet(), "alpha");
        return alpha != nullptr && alpha->rooms == expected;
    };
    ASSERT_TRUE(PumpUntil([&] { return betaSees(rooms); }));
    const size_t wholeEntry = Get(KeyOf(kServerKeyPrefix, "alpha")).value_or("").size();
    EXPECT_GT(wholeEntry, 15000u);

    // One room fills, one ends, one starts: the channel carries those three, not the 300.
    ChannelListener listener(ParseRedisUrl(redis->Url(kDatabase)));
    rooms[7].count = 2;
    rooms.erase(rooms.begin() + 20);
    rooms.push_back({"room 2000", 1, 2, true, true});
    Of("alpha").Report(ReportOf(301, rooms));
    ASSERT_TRUE(PumpUntil([&] { return betaSees(rooms); }));
    std::vector<std::string> messages = listener.From("alpha", 0.3);
    ASSERT_FALSE(messages.empty());
    const auto change = std::find_if(messages.begin(), messages.end(),
                                     [](const std::string& m) { return m.find("\"base\"") != std::string::npos; });
    ASSERT_NE(change, messages.end());
    EXPECT_LT(change->size(), 400u + kSealBytes) << *change;

    // Unchanged, the heartbeats are a few bytes each, with the fleet key's tag.
    messages = listener.From("alpha", 1.5);
    ASSERT_FALSE(messages.empty());
    for (const std::string& beat : messages)
        EXPECT_LT(beat.size(), 64u + kSealBytes) << beat;

    // A change made against a publication beta does not hold (as after a missed message): beta reads the whole
    // entry instead of applying it, and sees exactly what alpha reported.
    ServerReport bogus = ReportOf(1, {{"ghost", 1, 2, true, true}});
    (void)Raw({"PUBLISH", std::string(kFleetChannel),
               Sealed(SealPurpose::Server, {},
                      EncodeChange("alpha", "127.0.0.1:20000", ReportOf(301, rooms), bogus, 9000, 9001))});
    PumpFor(0.5);
    EXPECT_TRUE(betaSees(rooms));
    // And a heartbeat of a publication beta never heard of makes it read the entry too.
    (void)Raw({"PUBLISH", std::string(kFleetChannel), Sealed(SealPurpose::Server, {}, EncodeBeat("alpha", 9000))});
    PumpFor(0.5);
    EXPECT_TRUE(betaSees(rooms));
}

}  // namespace
}  // namespace rooms::fleet_test
