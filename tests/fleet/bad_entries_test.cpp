// Server entries in Redis and messages on the fleet channel are outside input: one the fleet's key did not sign, or a
// malformed one behind a good signature, is ignored with one log line per server, and the good ones around it are
// still taken.
#include "server/fleet_keys.h"

#include "fleet_fixture.h"
#include <nlohmann/json.hpp>

namespace rooms::fleet_test {
namespace {

using Json = nlohmann::json;

Json GoodEntry(const std::string& id) {
    return {{"id", id},
            {"address", "127.0.0.1:4000"},
            {"load", 1},
            {"capacity", 10},
            {"draining", false},
            {"rooms", Json::array({{{"room", "duel"}, {"count", 1}, {"max", 2}, {"open", true}, {"listed", true}}})},
            {"seq", 1}};
}

/// `GoodEntry(id)` with `field` replaced by `value`.
std::string With(const std::string& id, const std::string& field, Json value) {
    Json entry = GoodEntry(id);
    entry[field] = std::move(value);
    return entry.dump();
}

Json Room(Json name) {
    return {{"room", std::move(name)}, {"count", 1}, {"max", 2}, {"open", true}, {"listed", true}};
}

/// `text` with its "@@" cut to a lone lead byte, which no JSON writer would make.
std::string BrokenUtf8(std::string text) {
    return text.replace(text.find("@@"), 2, "\xC3");
}

struct BadEntry {
    std::string id;  ///< the server the entry is filed under
    std::string text;
};

std::vector<BadEntry> BadEntries() {
    Json tooMany = Json::array();
    for (int i = 0; i < 1025; ++i)
        tooMany.push_back(Room("room" + std::to_string(i)));
    Json roomNoFlags = Room("duel");
    roomNoFlags.erase("listed");
    Json roomTooFull = Room("duel");
    roomTooFull["count"] = 1000;
    return {
        {"notjson", "{\"id\":\"notjson\",\"address\":"},
        {"array", "[1,2,3]"},
        {"longname", With("longname", "rooms", Json::array({Room(std::string(33, 'x'))}))},
        {"badutf8", BrokenUtf8(With("badutf8", "rooms", Json::array({Room("du@@")})))},
        {"numbername", With("numbername", "rooms", Json::array({Room(42)}))},
        {"noflags", With("noflags", "rooms", Json::array({roomNoFlags}))},
        {"toofull", With("toofull", "rooms", Json::array({roomTooFull}))},
        {"roomsobject", With("roomsobject", "rooms", Json::object())},
        {"toomany", With("toomany", "rooms", tooMany)},
        {"loadtext", With("loadtext", "load", "12")},
        {"loadnegative", With("loadnegative", "load", -1)},
        {"drainingnumber", With("drainingnumber", "draining", 1)},
        {"noaddress", With("noaddress", "address", "nowhere")},
        {"longaddress", With("longaddress", "address", std::string(100, 'h') + ":1")},
        {"keyshort", With("keyshort", "key", std::string(63, 'a'))},
        {"keynothex", With("keynothex", "key", std::string(63, 'a') + "g")},
        {"keynumber", With("keynumber", "key", 42)},
        {"websocketbare", With("websocketbare", "websocket", "127.0.0.1:4443")},
        {"websocketpath", With("websocketpath", "websocket", "wss://127.0.0.1:4443/elsewhere")},
        {"websocketnumber", With("websocketnumber", "websocket", 4443)},
        {"otherid", GoodEntry("someoneelse").dump()},
        {"huge", std::string(300 * 1024, ' ') + GoodEntry("huge").dump()},
    };
}

TEST_F(FleetTest, MalformedServerEntriesAreIgnoredWithOneLineEach) {
    const auto Signed = [this](const std::string& text) { return Sealed(SealPurpose::Server, {}, text); };
    const std::vector<BadEntry> bad = BadEntries();
    // Entries already in Redis when the server starts, read with SCAN.
    for (const BadEntry& entry : bad)
        (void)Raw({"SET", KeyOf(kServerKeyPrefix, entry.id), Signed(entry.text), "PX", "60000"});
    // A good entry with the server's key and its WebSocket; "later" below has neither, as a server older than them
    // writes it.
    const std::string key(64, 'e');
    Json fine = GoodEntry("fine");
    fine["key"] = key;
    fine["websocket"] = "wss://127.0.0.1:4443/";
    (void)Raw({"SET", KeyOf(kServerKeyPrefix, "fine"), Signed(fine.dump()), "PX", "60000"});
    Start("alpha", 10.0);
    ASSERT_TRUE(AllAvailable());
    ASSERT_TRUE(PumpUntil([&] { return !Of("alpha").Fleet().empty(); }));
    EXPECT_EQ(FleetIds("alpha"), std::vector<std::string>{"fine"});
    EXPECT_EQ(Of("alpha").Fleet().front().key, key);
    EXPECT_EQ(Of("alpha").Fleet().front().websocket, "wss://127.0.0.1:4443/");

    // The same on the channel, twice over, and a well-formed message after them.
    for (int round = 0; round < 2; ++round)
        for (const BadEntry& entry : bad)
            if (entry.id != "otherid")  // well formed once it is not filed under another id
                (void)Raw({"PUBLISH", std::string(kFleetChannel), Signed(entry.text)});
    (void)Raw({"PUBLISH", std::string(kFleetChannel), Signed("{\"gone\":true}")});
    (void)Raw({"PUBLISH", std::string(kFleetChannel), Signed(GoodEntry("later").dump())});
    ASSERT_TRUE(PumpUntil([&] { return Of("alpha").Fleet().size() == 2; }));
    EXPECT_EQ(FleetIds("alpha"), (std::vector<std::string>{"fine", "later"}));

    for (const BadEntry& entry : bad)
        EXPECT_EQ(LinesOf("alpha", "server \"" + entry.id + "\"").size(), 1U) << entry.id;
    EXPECT_EQ(LinesOf("alpha", "ignored").size(), bad.size() + 1) << "one more for the messages with no id";
}

TEST_F(FleetTest, EntriesNotSignedWithTheFleetKeyAreIgnoredWithOneLineEach) {
    // What one who can write to Redis but has no key may leave there: servers of its own that send players to an
    // address outside the fleet, signed with another key, or with a tag taken from another kind of record.
    Json outside = GoodEntry("outside");
    outside["address"] = "198.51.100.9:7777";
    FleetSeal::Key otherKey{};
    otherKey.fill(7);
    const struct {
        std::string id;
        std::string text;
    } forged[] = {
        {"outside", outside.dump()},
        {"otherkey", FleetSeal(otherKey).Seal(SealPurpose::Server, {}, GoodEntry("otherkey").dump())},
        {"claimtag", Sealed(SealPurpose::Claim, {}, GoodEntry("claimtag").dump())},
        {"truncated", Sealed(SealPurpose::Server, {}, GoodEntry("truncated").dump()).substr(1)},
    };
    for (const auto& entry : forged)
        (void)Raw({"SET", KeyOf(kServerKeyPrefix, entry.id), entry.text, "PX", "60000"});
    Start("alpha", 10.0);
    Start("beta", 10.0);
    ASSERT_TRUE(AllAvailable());
    ASSERT_TRUE(PumpUntil([&] { return FleetIds("alpha") == std::vector<std::string>{"beta"}; }));
    const std::string betaAddress = Of("alpha").Fleet()[0].address;

    // On the channel, twice over: beta's entry at the outside address, a beat that would make alpha read beta's key
    // (replaced meanwhile), and beta's goodbye; then a signed message, which is still taken.
    Json movedBeta = GoodEntry("beta");
    movedBeta["address"] = outside["address"];
    (void)Raw({"SET", KeyOf(kServerKeyPrefix, "beta"), movedBeta.dump(), "PX", "60000"});
    for (int round = 0; round < 2; ++round)
        for (const std::string& message :
             {movedBeta.dump(), EncodeBeat("beta", 9000), EncodeGone("beta"), outside.dump(),
              FleetSeal(otherKey).Seal(SealPurpose::Server, {}, EncodeGone("beta"))})
            (void)Raw({"PUBLISH", std::string(kFleetChannel), message});
    (void)Raw({"PUBLISH", std::string(kFleetChannel), Sealed(SealPurpose::Server, {}, GoodEntry("later").dump())});
    ASSERT_TRUE(PumpUntil([&] { return Of("alpha").Fleet().size() == 2; }));
    PumpFor(0.3);
    EXPECT_EQ(FleetIds("alpha"), (std::vector<std::string>{"beta", "later"}));
    EXPECT_EQ(Of("alpha").Fleet()[0].address, betaAddress);

    for (const auto& entry : forged)
        EXPECT_EQ(LinesOf("alpha", "server \"" + entry.id + "\": it is not signed with the fleet's key").size(), 1U)
            << entry.id;
    EXPECT_EQ(LinesOf("alpha", "fleet channel that is not signed").size(), 1U);
    EXPECT_EQ(LinesOf("alpha", "ignored").size(), std::size(forged) + 1);
}

}  // namespace
}  // namespace rooms::fleet_test
