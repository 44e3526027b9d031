// Room names are claimed fleet-wide: one server holds a name until it releases it or stops renewing it.
#include "server/fleet_keys.h"

#include "fleet_fixture.h"

namespace rooms::fleet_test {
namespace {

/// Claims `room` for `server` through `directory` and waits for the answer.
class Claims : public FleetTest {
protected:
    DirectoryResult Claim(const std::string& through, const std::string& room, const std::string& server) {
        std::optional<DirectoryResult> answer;
        Of(through).Claim(room, server, [&](DirectoryResult result) { answer = std::move(result); });
        if (!PumpUntil([&] { return answer.has_value(); })) return DirectoryResult{"no answer"};
        return *answer;
    }
};

ServerReport Holding(const std::string& room) {
    ServerReport report;
    report.capacity = 8;
    report.rooms = {{room, 1, 2, true, true}};
    return report;
}

TEST_F(Claims, OneServerAtATimeHoldsAName) {
    Start("alpha");
    Start("beta");
    Start("gamma");
    ASSERT_TRUE(AllAvailable());

    // Asked at once from two servers, the name goes to exactly one.
    std::optional<DirectoryResult> byAlpha;
    std::optional<DirectoryResult> byBeta;
    Of("alpha").Claim("duel", "alpha", [&](DirectoryResult result) { byAlpha = result; });
    Of("beta").Claim("duel", "beta", [&](DirectoryResult result) { byBeta = result; });
    ASSERT_TRUE(PumpUntil([&] { return byAlpha && byBeta; }));
    ASSERT_NE(byAlpha->Ok(), byBeta->Ok());
    const std::string holder = byAlpha->Ok() ? "alpha" : "beta";
    const std::string loser = byAlpha->Ok() ? "beta" : "alpha";
    const DirectoryResult& refused = byAlpha->Ok() ? *byBeta : *byAlpha;
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(refused.unreachable) << "taken, not out of reach";
    EXPECT_EQ(ClaimOf("duel"), holder);

    // Nobody else takes it, not for themselves nor for another; the holder may claim it again.
    EXPECT_FALSE(Claim("gamma", "duel", "gamma").Ok());
    EXPECT_FALSE(Claim("gamma", "duel", loser).Ok());
    EXPECT_TRUE(Claim(holder, "duel", holder).Ok());

    // A release by a server that does not hold it changes nothing; the holder's frees the name.
    Of(loser).Release("duel");
    ASSERT_TRUE(Settle(loser));
    EXPECT_EQ(ClaimOf("duel"), holder);
    Of(holder).Release("duel");
    ASSERT_TRUE(Settle(holder));
    EXPECT_TRUE(Claim("gamma", "duel", "gamma").Ok());
    EXPECT_EQ(ClaimOf("duel"), "gamma");
}

TEST_F(Claims, ReportedRoomKeepsItsNameBeyondTheTimeToLiveAndAnEndedOneFreesIt) {
    Start("alpha", 0.6);
    Start("beta", 0.6);
    ASSERT_TRUE(AllAvailable());
    ASSERT_TRUE(Claim("alpha", "duel", "alpha").Ok());
    Of("alpha").Report(Holding("duel"));

    // Heartbeats renew the claim of a room that is reported.
    PumpFor(2.0);
    EXPECT_FALSE(Claim("beta", "duel", "beta").Ok());

    // The room ends: the server reports it no more and releases its name.
    Of("alpha").Report(ServerReport{});
    Of("alpha").Release("duel");
    ASSERT_TRUE(Settle("alpha"));
    EXPECT_TRUE(Claim("beta", "duel", "beta").Ok());

    // A claim whose room is never reported lapses with the time to live.
    ASSERT_TRUE(Claim("alpha", "lobby-talk", "alpha").Ok());
    EXPECT_TRUE(PumpUntil([&] { return !Get(KeyOf(kRoomKeyPrefix, "lobby-talk")); }));
}

TEST_F(Claims, NameHeldByAnotherServerIsLoggedOnceAndLeftToIt) {
    Start("alpha", 0.6);
    ASSERT_TRUE(AllAvailable());
    ASSERT_TRUE(Claim("alpha", "duel", "alpha").Ok());
    Of("alpha").Report(Holding("duel"));
    PumpFor(0.3);
    // Another server of the fleet took the name meanwhile (as after an outage that split the fleet).
    (void)Raw({"SET", KeyOf(kRoomKeyPrefix, "duel"), Sealed(SealPurpose::Claim, "duel", "intruder")});

    ASSERT_TRUE(PumpUntil([&] { return !LinesOf("alpha", "\"duel\" is now held by server \"intruder\"").empty(); }));
    PumpFor(1.0);  // several heartbeats more
    EXPECT_EQ(LinesOf("alpha", "\"duel\"").size(), 1U);
    EXPECT_EQ(ClaimOf("duel"), "intruder");
}

TEST_F(Claims, ClaimsNotSignedWithTheFleetKeyBlockNoName) {
    Start("alpha", 0.6);
    ASSERT_TRUE(AllAvailable());
    // Names squatted by one who can write to Redis but has no key: a bare server id, another room's signed claim
    // copied over, a seat's tag.
    const struct {
        std::string room;
        std::string value;
    } squatted[] = {
        {"duel", "intruder"},
        {"copied", Sealed(SealPurpose::Claim, "duel", "intruder")},
        {"seatlike", Sealed(SealPurpose::Seat, "seatlike", "intruder")},
    };
    for (const auto& claim : squatted) {
        (void)Raw({"SET", KeyOf(kRoomKeyPrefix, claim.room), claim.value});  // no time to live: there for good
        EXPECT_TRUE(Claim("alpha", claim.room, "alpha").Ok()) << claim.room;
        EXPECT_EQ(ClaimOf(claim.room), "alpha");
    }
    // One put over a name the server holds and renews is replaced at its next heartbeat.
    Of("alpha").Report(Holding("duel"));
    PumpFor(0.3);
    (void)Raw({"SET", KeyOf(kRoomKeyPrefix, "duel"), "intruder"});
    EXPECT_TRUE(PumpUntil([&] { return ClaimOf("duel") == "alpha"; }));
    PumpFor(0.5);
    for (const auto& claim : squatted)
        EXPECT_EQ(LinesOf("alpha", "replaced a claim of the room \"" + claim.room + "\"").size(), 1U) << claim.room;
    // The squatted names are this server's now, with its time to live: one it does not report lapses.
    EXPECT_TRUE(PumpUntil([&] { return !ClaimOf("copied"); }));
}

TEST_F(Claims, MalformedNamesAreRefusedWithoutTouchingRedis) {
    Start("alpha");
    ASSERT_TRUE(AllAvailable());
    const struct {
        const char* what;
        std::string room;
        std::string server;
    } cases[] = {
        {"empty name", "", "alpha"},
        {"name over 32 bytes", std::string(33, 'r'), "alpha"},
        {"broken UTF-8", "du\xC3", "alpha"},
        {"control character", "du\nel", "alpha"},
        {"server id with a space", "duel", "al pha"},
        {"server id over 64 bytes", "duel", std::string(65, 'a')},
    };
    for (const auto& c : cases) {
        const DirectoryResult result = Claim("alpha", c.room, c.server);
        EXPECT_FALSE(result.Ok()) << c.what;
        EXPECT_NE(result.error, "no answer") << c.what;
    }
    const RedisReply keys = Raw({"KEYS", KeyOf(kRoomKeyPrefix, "*")});
    EXPECT_EQ(keys->elements, 0U);
}

}  // namespace
}  // namespace rooms::fleet_test
