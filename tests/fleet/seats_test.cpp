// Seats held for redirected players: taken once, bound to what they were held for, gone after their time.
#include "server/fleet_keys.h"

#include "fleet_fixture.h"

namespace rooms::fleet_test {
namespace {

class Seats : public FleetTest {
protected:
    /// Holds `seat` through `through`; the token, or the error text prefixed with "error: ".
    std::string Hold(const std::string& through, const Seat& seat) {
        std::optional<std::string> answer;
        Of(through).HoldSeat(seat, [&](DirectoryResult result, std::string token) {
            answer = result.Ok() ? token : "error: " + result.error;
        });
        if (!PumpUntil([&] { return answer.has_value(); })) return "error: no answer";
        return *answer;
    }
    /// Takes the seat of `token` through `through`, as the `expected` one.
    std::optional<Seat> Take(const std::string& through, const std::string& token, const Seat& expected) {
        std::optional<std::optional<Seat>> answer;
        Of(through).TakeSeat(token, expected, [&](std::optional<Seat> seat) { answer = std::move(seat); });
        EXPECT_TRUE(PumpUntil([&] { return answer.has_value(); })) << "no answer for " << token;
        return answer.value_or(std::nullopt);
    }
    DirectoryResult Claim(const std::string& through, const std::string& room, const std::string& server) {
        std::optional<DirectoryResult> answer;
        Of(through).Claim(room, server, [&](DirectoryResult result) { answer = std::move(result); });
        if (!PumpUntil([&] { return answer.has_value(); })) return DirectoryResult{"no answer"};
        return *answer;
    }
};

TEST_F(Seats, SeatIsTakenOnceWithWhatItWasHeldFor) {
    Start("alpha");
    Start("beta");
    ASSERT_TRUE(AllAvailable());
    const Seat join{Seat::Kind::Join, "duel", "Ünal", "beta"};
    const std::string token = Hold("alpha", join);
    ASSERT_EQ(token.size(), 32U) << token;
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(Hold("alpha", join), token);  // every seat a token of its own

    // A token tried for another nickname, room, kind or server is refused and leaves the seat to its player.
    for (const Seat& other :
         {Seat{Seat::Kind::Join, "duel", "Unal", "beta"}, Seat{Seat::Kind::Join, "duel", "\u00dcnal\u202e", "beta"},
          Seat{Seat::Kind::Join, "duel2", "\u00dcnal", "beta"}, Seat{Seat::Kind::Create, "duel", "\u00dcnal", "beta"},
          Seat{Seat::Kind::Join, "duel", "\u00dcnal", "alpha"}})
        EXPECT_EQ(Take("beta", token, other), std::nullopt) << other.nickname << " " << other.room;
    EXPECT_EQ(Take("beta", token, join), join);
    EXPECT_EQ(Take("beta", token, join), std::nullopt);
    EXPECT_EQ(Take("alpha", token, join), std::nullopt);

    // Tokens that are not 32 hex digits are nobody's.
    for (const std::string& bad :
         std::vector<std::string>{"", "0123", std::string(32, 'G'), std::string(33, 'a'), std::string(32, 'A')})
        EXPECT_EQ(Take("beta", bad, join), std::nullopt) << bad;
}

TEST_F(Seats, CreateSeatHandsTheClaimOverToTheServerThatAdmitsIt) {
    Start("alpha", 1.0, 0.8);
    Start("beta", 1.0, 0.8);
    ASSERT_TRUE(AllAvailable());
    // Alpha sends a creator to beta: it claims the name for beta and holds the seat.
    ASSERT_TRUE(Claim("alpha", "duel", "beta").Ok());
    EXPECT_FALSE(Claim("alpha", "duel", "alpha").Ok());
    const Seat create{Seat::Kind::Create, "duel", "host", "beta"};
    const std::string token = Hold("alpha", create);
    ASSERT_EQ(token.size(), 32U) << token;

    EXPECT_EQ(Take("beta", token, create), create);
    ServerReport report;
    report.rooms = {{"duel", 1, 2, true, true}};
    Of("beta").Report(report);
    // Beyond the seat's time the name stays beta's, renewed by its reports.
    PumpFor(2.0);
    EXPECT_EQ(ClaimOf("duel"), "beta");

    // A claim made for a server that never admits its seat lapses with the seat.
    ASSERT_TRUE(Claim("alpha", "ghost", "beta").Ok());
    EXPECT_TRUE(PumpUntil([&] { return !Get(KeyOf(kRoomKeyPrefix, "ghost")); }));
}

TEST_F(Seats, SeatNotTakenInTimeIsGone) {
    Start("alpha", 1.0, 0.3);
    ASSERT_TRUE(AllAvailable());
    const std::string token = Hold("alpha", {Seat::Kind::Join, "duel", "late", "alpha"});
    ASSERT_EQ(token.size(), 32U) << token;
    ASSERT_TRUE(PumpUntil([&] { return !Get(KeyOf(kSeatKeyPrefix, token)); }));
    EXPECT_EQ(Take("alpha", token, {Seat::Kind::Join, "duel", "late", "alpha"}), std::nullopt);
}

TEST_F(Seats, MalformedSeatsAreRefusedOrIgnored) {
    Start("alpha");
    ASSERT_TRUE(AllAvailable());
    // Seats the server asks for with fields no seat may have.
    for (const Seat& bad :
         {Seat{Seat::Kind::Join, "", "nick", "alpha"}, Seat{Seat::Kind::Join, "duel", std::string(33, 'n'), "alpha"},
          Seat{Seat::Kind::Create, "duel", "nick", "no/such id"}})
        EXPECT_TRUE(Hold("alpha", bad).starts_with("error: ")) << bad.room << " " << bad.nickname;

    // Seats found in Redis that are not well formed are nobody's, and said once.
    const std::string records[] = {
        "not json",
        R"({"kind":"sit","room":"duel","nick":"n","server":"alpha"})",
        R"({"kind":"join","room":7,"nick":"n","server":"alpha"})",
        R"({"kind":"join","room":"duel","nick":"n","server":"al pha"})",
        R"({"kind":"join","room":"duel","nick":"n"})",
    };
    int index = 0;
    for (const std::string& record : records) {
        const std::string token = std::string(30, 'a') + std::to_string(10 + index++);
        (void)Raw({"SET", KeyOf(kSeatKeyPrefix, token), Sealed(SealPurpose::Seat, token, record), "PX", "5000"});
        EXPECT_EQ(Take("alpha", token, {Seat::Kind::Join, "duel", "n", "alpha"}), std::nullopt) << record;
        EXPECT_FALSE(Get(KeyOf(kSeatKeyPrefix, token))) << "taken once, even when bad: " << record;
    }
    EXPECT_EQ(LinesOf("alpha", "seat that is not well formed").size(), 1U);

    // A good seat the fleet's key did not sign for its token (none; or another token's, copied) is nobody's too.
    const std::string good = R"({"kind":"join","room":"duel","nick":"n","server":"alpha"})";
    const std::string other = std::string(32, 'b');
    for (const std::string& value : {good, Sealed(SealPurpose::Seat, other, good)}) {
        const std::string token = std::string(30, 'c') + std::to_string(10 + index++);
        (void)Raw({"SET", KeyOf(kSeatKeyPrefix, token), value, "PX", "5000"});
        EXPECT_EQ(Take("alpha", token, {Seat::Kind::Join, "duel", "n", "alpha"}), std::nullopt) << value;
    }
    EXPECT_EQ(LinesOf("alpha", "seat that is not signed with the fleet's key").size(), 1U);
}

}  // namespace
}  // namespace rooms::fleet_test
