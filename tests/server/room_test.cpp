// The room's rules on their own, without a network: what each member is sent, and the limits.
#include "server/room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rooms {
namespace {

using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;
using Json = nlohmann::json;

/// A room whose members' links are 100 + n; everything sent is kept per link (bytes relayed as they are apart).
struct Fixture {
    std::map<uint64_t, std::vector<Message>> sent;
    std::map<uint64_t, std::vector<std::vector<uint8_t>>> sentBytes;
    Room room{{"duel", true, true, 4},
              [this](std::span<const uint64_t> links, const Message& m) {
                  for (const uint64_t link : links)
                      sent[link].push_back(m);
              },
              [this](std::span<const uint64_t> links, const std::vector<uint8_t>& bytes, uint8_t channel) {
                  EXPECT_EQ(channel, 0);
                  for (const uint64_t link : links)
                      sentBytes[link].push_back(bytes);
              }};

    // The secret follows from the link, so link 101 has "secret101"; the rejoin test relies on
    // that.
    int Join(uint64_t link) { return room.Join(link, "p", "secret" + std::to_string(link)); }
    // A link that was sent nothing gives an empty list.
    std::vector<MsgType> Types(uint64_t link) const {
        std::vector<MsgType> out;
        if (sent.contains(link))
            for (const auto& m : sent.at(link))
                out.push_back(m.type);
        return out;
    }
    // Hands the message straight to the room; nullopt means it was accepted.
    std::optional<ErrorCode> Send(int actor, MsgType type, Json body) { return room.Handle(actor, {type, body}); }
    std::optional<ErrorCode> Instantiate(int actor, int view) {
        return Send(actor, MsgType::Instantiate,
                    {{"view", view},
                     {"path", "NetworkTemplates/Body"},
                     {"pos", {0, 0, 0}},
                     {"rot", 0},
                     {"group", 0},
                     {"data", Json::array()}});
    }
    std::optional<ErrorCode> Rpc(int actor, int view, bool buffered) {
        return Send(actor, MsgType::Rpc,
                    {{"view", view}, {"name", "f"}, {"args", Json::array()}, {"buffered", buffered}});
    }
};

// The ids show the blocks: actor 1 may use 1001 and up, actor 2 may use 2001 and up.
TEST(Room, LetsEachMemberCreateObjectsOnlyInItsOwnBlockAndUpToItsLimit) {
    Fixture f;
    const int a = f.Join(101);
    const int b = f.Join(102);
    EXPECT_EQ(f.Instantiate(a, 2001), ErrorCode::NotAllowed);  // actor 2's block
    EXPECT_EQ(f.Instantiate(a, 1000), ErrorCode::NotAllowed);  // the block's base is no id
    EXPECT_EQ(f.Instantiate(b, 2001), std::nullopt);
    EXPECT_EQ(f.Instantiate(b, 2001), ErrorCode::ViewIdTaken);
    for (int i = 1; i <= rt::net::kMaxObjectsPerMember; ++i)
        ASSERT_EQ(f.Instantiate(a, 1000 + i), std::nullopt) << i;
    // 1999 is a free id in the member's own block, so only the count can be the reason for the
    // refusal.
    EXPECT_EQ(f.Instantiate(a, 1999), ErrorCode::TooMany);
    // Destroying one frees a place.
    EXPECT_EQ(f.Send(a, MsgType::Destroy, {{"view", 1001}}), std::nullopt);
    // The same id works now, so the refused attempt left nothing behind that holds it.
    EXPECT_EQ(f.Instantiate(a, 1999), std::nullopt);
}

TEST(Room, BoundsTheBufferedCallsOfARoomAndStillDeliversTheRest) {
    Fixture f;
    const int a = f.Join(101);
    f.Join(102);
    // Fills the buffer exactly to its limit; the last of these calls must still be accepted.
    for (size_t i = 0; i < rt::net::kMaxBufferedCallsPerRoom; ++i)
        ASSERT_EQ(f.Rpc(a, 5, true), std::nullopt);
    // Empties the record, so that the one message found on link 102 next can only be the call over
    // the limit.
    f.sent.clear();
    EXPECT_EQ(f.Rpc(a, 5, true), ErrorCode::TooMany);  // not kept for later joiners …
    ASSERT_EQ(f.sent[102].size(), 1u);                 // … but the room has it
    EXPECT_EQ(f.sent[102][0].type, MsgType::RpcEvent);
    EXPECT_EQ(f.Rpc(a, 5, false), std::nullopt);  // unbuffered calls go as ever
    f.Join(103);
    size_t replayed = 0;
    for (const auto& m : f.sent[103])
        replayed += m.type == MsgType::RpcEvent ? 1 : 0;
    // Had the refused call or the unbuffered one been kept, the joiner would get more than the
    // limit.
    EXPECT_EQ(replayed, rt::net::kMaxBufferedCallsPerRoom);
}

// Calls the server relayed from their bytes are kept as those bytes, under the same bound as the others; a joiner
// gets both kinds, and a leaving member's go with it.
TEST(Room, KeepsRelayedBufferedCallsAsTheirBytesUnderTheSameBound) {
    Fixture f;
    const int a = f.Join(101);
    const int b = f.Join(102);
    ASSERT_EQ(f.Rpc(a, 5, true), std::nullopt);
    const std::vector<uint8_t> shot{0x85, 1, 2, 3};
    for (size_t i = 1; i < rt::net::kMaxBufferedCallsPerRoom; ++i)
        ASSERT_EQ(f.room.KeepCall(b, 5, "f", 0, shot), std::nullopt) << i;
    EXPECT_EQ(f.room.KeepCall(b, 5, "f", 0, shot), ErrorCode::TooMany);
    EXPECT_EQ(f.Rpc(a, 5, true), ErrorCode::TooMany);

    f.Join(103);
    ASSERT_EQ(f.sentBytes[103].size(), rt::net::kMaxBufferedCallsPerRoom - 1);
    EXPECT_EQ(f.sentBytes[103].front(), shot);
    const auto calls = std::count_if(f.sent[103].begin(), f.sent[103].end(),
                                     [](const Message& m) { return m.type == MsgType::RpcEvent; });
    EXPECT_EQ(calls, 1);

    f.room.Leave(b, false);
    f.Join(104);
    EXPECT_TRUE(f.sentBytes[104].empty());
    EXPECT_EQ(f.room.KeepCall(a, 5, "f", 0, shot), std::nullopt);  // room again
}

// A call under a keep rule (a shot) is never refused: the view's newest of that name within the rule are kept,
// beside and whatever the calls kept whole (a map choice, a death), and what has aged past the rule goes.
TEST(Room, KeepsCallsUnderARuleOnlyWhileTheyMatterAndNeverRefusesThem) {
    Fixture f;
    const int a = f.Join(101);
    f.Join(102);
    const auto shot = [](int n) { return std::vector<uint8_t>{0x85, static_cast<uint8_t>(n), 0, 0}; };
    for (size_t i = 0; i < rt::net::kMaxBufferedCallsPerRoom; ++i)
        ASSERT_EQ(f.Rpc(a, 5, true), std::nullopt);  // the whole-kept calls fill their bound
    f.room.ForgetStaleCalls(100.0);
    const size_t shots = rt::net::kMaxKeptCallsPerName + 50;
    for (size_t i = 0; i < shots; ++i)
        ASSERT_EQ(f.room.KeepCall(a, 7, "Instantiation", 3, shot(static_cast<int>(i % 256))), std::nullopt) << i;
    EXPECT_EQ(f.room.KeepCall(a, 8, "Instantiation", 3, shot(1)), std::nullopt);  // another view: a bound of its own
    EXPECT_EQ(f.Rpc(a, 5, true), ErrorCode::TooMany);                             // still full for whole calls

    f.Join(103);
    EXPECT_EQ(std::count_if(f.sent[103].begin(), f.sent[103].end(),
                            [](const Message& m) { return m.type == MsgType::RpcEvent; }),
              static_cast<long>(rt::net::kMaxBufferedCallsPerRoom));
    ASSERT_EQ(f.sentBytes[103].size(), rt::net::kMaxKeptCallsPerName + 1);
    EXPECT_EQ(f.sentBytes[103].front(), shot(50));  // the newest of view 7, oldest first

    f.room.ForgetStaleCalls(103.0);  // three seconds on: still within the rule
    f.Join(104);
    EXPECT_EQ(f.sentBytes[104].size(), rt::net::kMaxKeptCallsPerName + 1);
    f.room.ForgetStaleCalls(103.5);  // past it
    f.Join(105);
    EXPECT_TRUE(f.sentBytes[105].empty());
    EXPECT_EQ(std::count_if(f.sent[105].begin(), f.sent[105].end(),
                            [](const Message& m) { return m.type == MsgType::RpcEvent; }),
              static_cast<long>(rt::net::kMaxBufferedCallsPerRoom));
}

// Calls under a rule take their part of the room's state budget like any kept call: once it is spent the oldest of
// the same view and name make room, a call that still does not fit is delivered but not kept, and none is refused;
// many names (a group each) cannot grow the room past its budget either.
TEST(Room, CallsUnderARuleStayWithinTheRoomsStateAndAreNeverRefused) {
    Fixture f;
    const int a = f.Join(101);
    f.Join(102);
    f.room.ForgetStaleCalls(10.0);
    const auto big = [](int n) {
        std::vector<uint8_t> bytes(1000, 0);
        bytes[0] = 0x85;
        bytes[1] = static_cast<uint8_t>(n);
        return bytes;
    };
    const std::vector<uint8_t> small{0x85, 1, 2, 3};
    for (int i = 0; i < 2 * static_cast<int>(rt::net::kMaxKeptCallsPerName); ++i) {
        ASSERT_EQ(f.room.KeepCall(a, 7, "Instantiation", 3, big(i % 256)), std::nullopt) << i;
        ASSERT_EQ(f.room.KeepCall(a, 8, "Instantiation", 3, big(i % 256)), std::nullopt) << i;
        ASSERT_LE(f.room.StateBytes(), rt::net::kMaxRoomStateBytes) << i;
    }
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(f.room.KeepCall(a, 9, "n" + std::to_string(i), 3, small), std::nullopt) << i;
        ASSERT_LE(f.room.StateBytes(), rt::net::kMaxRoomStateBytes) << i;
    }
    EXPECT_EQ(f.room.KeepCall(a, 5, "Load", 0, big(1)), ErrorCode::TooMany);  // the budget is spent for whole calls

    f.Join(103);
    // The newest shot of each view is among what a joiner gets.
    EXPECT_EQ(std::count(f.sentBytes[103].begin(), f.sentBytes[103].end(), big((2 * 200 - 1) % 256)), 2);

    f.room.ForgetStaleCalls(13.5);  // every rule has run out: the budget is free again
    EXPECT_EQ(f.room.KeepCall(a, 5, "Load", 0, big(1)), std::nullopt);
    f.Join(104);
    EXPECT_EQ(f.sentBytes[104], std::vector<std::vector<uint8_t>>{big(1)});
}

TEST(Room, AJoinerGetsTheKeptCallsInTheOrderTheyWereMadeWhateverTheirRule) {
    Fixture f;
    const int a = f.Join(101);
    const auto call = [&](const char* name, std::optional<int> keep) {
        Json body = {{"view", 5}, {"name", name}, {"args", Json::array()}, {"buffered", true}};
        if (keep) body["keep"] = *keep;
        ASSERT_EQ(f.Send(a, MsgType::Rpc, body), std::nullopt);
    };
    call("MapChoosingRPC", std::nullopt);
    call("Instantiation", 3);
    call("RPC_PlayerKilled", std::nullopt);
    call("Instantiation", 3);
    f.Join(102);
    std::vector<std::string> names;
    for (const Message& m : f.sent[102]) {
        if (m.type == MsgType::RpcEvent) names.push_back(m.body["name"].get<std::string>());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"MapChoosingRPC", "Instantiation", "RPC_PlayerKilled", "Instantiation"}));
}

TEST(Room, SaturatesTheScoreAtTheIntRange) {
    Fixture f;
    const int a = f.Join(101);
    const int b = f.Join(102);
    // One below the top: the first add reaches INT32_MAX and the second must stay there instead of
    // wrapping round.
    ASSERT_EQ(f.Send(a, MsgType::SetScore, {{"actor", a}, {"value", INT32_MAX - 1}}), std::nullopt);
    for (int death = 0; death < 2; ++death)
        ASSERT_EQ(f.Send(b, MsgType::AddScore, {{"actor", a}, {"delta", 1}}), std::nullopt);
    // This reference holds only until the next send to link 102, as a growing vector may move its
    // messages; the later check calls back() again.
    const Message& last = f.sent[102].back();
    EXPECT_EQ(last.type, MsgType::PlayerProps);
    EXPECT_EQ(last.body["props"]["score"].get<int64_t>(), INT32_MAX);
    ASSERT_EQ(f.Send(a, MsgType::AddScore, {{"actor", a}, {"delta", INT32_MIN}}), std::nullopt);  // its own, any add
    // From INT32_MAX the first add gives -1; this one would give -2147483649, one below the range,
    // and stops at INT32_MIN.
    ASSERT_EQ(f.Send(a, MsgType::AddScore, {{"actor", a}, {"delta", INT32_MIN}}), std::nullopt);
    EXPECT_EQ(f.sent[102].back().body["props"]["score"].get<int64_t>(), INT32_MIN);
    EXPECT_EQ(f.Send(b, MsgType::AddScore, {{"actor", 9}, {"delta", 1}}), ErrorCode::NotAllowed);  // no such member
}

// The times are plain numbers handed to the room, so the window is tested without waiting.
TEST(Room, KeepsAnAwayMembersPlaceUntilTheWindowEnds) {
    Fixture f;
    const int a = f.Join(101);
    const int b = f.Join(102);
    f.room.GoAway(a, 10.0);
    EXPECT_EQ(f.room.MasterActor(), b);
    EXPECT_EQ(f.room.MemberCount(), 2);
    EXPECT_FALSE(f.room.Rejoin(a, "wrong-secret", 103));
    // Away since 10.0 with a window of 15 means the place ends at 25.0, so 24.9 is still in time.
    f.room.ExpireAway(24.9, 15.0);
    EXPECT_EQ(f.room.MemberCount(), 2);
    // The wrong secret before this did not use up the place; the right one takes it over on a new
    // link.
    ASSERT_EQ(f.room.Rejoin(a, "secret101", 103), std::optional<uint64_t>{0});
    EXPECT_EQ(f.Types(103).front(), MsgType::Joined);
    EXPECT_EQ(f.room.MasterActor(), b);  // the master stays where it went
    f.room.GoAway(a, 30.0);
    // 30 + 15 is exactly 45: the window's last moment already counts as passed.
    f.room.ExpireAway(45.0, 15.0);
    EXPECT_EQ(f.room.MemberCount(), 1);
    EXPECT_EQ(f.Types(102).back(), MsgType::PlayerLeft);
}

TEST(Room, RefusesJoinsWhenClosedOrFullCountingAwayMembers) {
    Fixture f;
    const int a = f.Join(101);
    // Links 102 to 104 become actors 2 to 4 and fill the four places.
    for (uint64_t link = 102; link <= 104; ++link)
        f.Join(link);
    f.room.GoAway(a, 0.0);
    EXPECT_EQ(f.room.JoinRefusal(), ErrorCode::RoomFull);
    // Leaves two connected members and the away one, three of four, so a join is possible again.
    f.room.Leave(4, true);
    EXPECT_EQ(f.room.JoinRefusal(), std::nullopt);
    ASSERT_EQ(f.Send(2, MsgType::SetRoomFlags, {{"open", false}}), std::nullopt);  // actor 2 is master now
    EXPECT_EQ(f.room.JoinRefusal(), ErrorCode::RoomClosed);
    EXPECT_FALSE(f.room.Listing().open);
}

}  // namespace
}  // namespace rooms
