// The wire codec: what it accepts, what it refuses, and that limits sit exactly at their edges.
#include "platform/net/protocol/protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rt::net {
namespace {

using Json = nlohmann::json;

// Builds the wire bytes without Encode, so the tests can make messages that break the rules. The
// type number goes in under "t" beside the fields, in one MessagePack map. The body is taken by
// value, so the caller's copy keeps no "t".
std::string Pack(MsgType type, Json body) {
    body["t"] = static_cast<int>(type);
    const auto bytes = Json::to_msgpack(body);
    return std::string(bytes.begin(), bytes.end());
}

// An object state in its wire layout: [t, view, pos.x, pos.y, vel.x, vel.y, facing, time, sender?].
std::string PackSync(Json items) {
    // Nothing is added here, unlike in Pack: the caller puts the type number in as the first item,
    // such as 19 in the state cases and 20 in the frame call cases. It packs whatever it is given,
    // a short list or an empty one too.
    const auto bytes = Json::to_msgpack(items);
    return std::string(bytes.begin(), bytes.end());
}

// Reduces a decode to yes or no and drops the error text. Tests that care about the reason call
// Decode themselves.
bool Accepted(MsgType type, const Json& body, Direction direction = Direction::ToServer) {
    return Decode(Pack(type, body), direction).message.has_value();
}

// A complete call to start from: a test changes one field or adds one, and the answer of Decode
// can then be put down to that change.
Json RpcBody(Json args) {
    return {{"view", 5}, {"name", "RPC_TakeDamge"}, {"args", std::move(args)}, {"buffered", false}};
}

TEST(Protocol, RoundTripsEveryFieldOfAMessage) {
    // The body uses the named form with a value of each kind: whole and fractional numbers, text,
    // a flag and lists.
    const Message sent{MsgType::Instantiate,
                       {{"view", 2001},
                        {"path", "NetworkTemplates/PlayerMultiplayer"},
                        {"pos", {1.5, -2, 0}},
                        {"rot", 90.0},
                        {"group", 3},
                        {"data", {1, 2.5, "x", true}}}};
    const auto bytes = Encode(sent);
    ASSERT_FALSE(bytes.empty());
    // Encode returns unsigned bytes while Decode reads a string_view, hence the cast. The view
    // does not own anything, so `bytes` has to stay alive while it is read.
    const DecodeResult got =
        Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Direction::ToServer);
    // ASSERT rather than EXPECT, because the lines below read through the optional.
    ASSERT_TRUE(got.message) << got.error;
    EXPECT_EQ(got.message->type, MsgType::Instantiate);
    // sent.body has no "t", so equality also shows that Decode takes the type out of the body and
    // hands it over separately in `type`.
    EXPECT_EQ(got.message->body, sent.body);
    EXPECT_EQ(ValuesFromJson(got.message->body["data"]), (NetValues{1, 2.5, std::string("x"), true}));
}

TEST(Protocol, AcceptsTextsUpToTheirLimitsAndRefusesOneByteMore) {
    // `body` makes the message from a text length, so one case yields both the text of exactly
    // `limit` bytes and the one a byte longer. The fill characters are ASCII, so characters and
    // bytes count the same.
    struct Case {
        const char* what;
        MsgType type;
        std::function<Json(size_t)> body;
        size_t limit;
    };
    // The same message type appears twice for properties, since a property's key and its value
    // have separate limits. To test another text limit, add a row whose other fields are valid.
    const std::vector<Case> cases = {
        {"nickname", MsgType::SetNickname,
         [](size_t n) {
             return Json{{"nick", std::string(n, 'n')}};
         },
         kMaxNicknameBytes},
        {"room name", MsgType::JoinRoom,
         [](size_t n) {
             return Json{{"room", std::string(n, 'r')}};
         },
         kMaxRoomNameBytes},
        {"property key", MsgType::SetRoomProps,
         [](size_t n) {
             // The inner braces hold one pair that starts with a string, which the JSON library
             // reads as an object with one key, not as a list. The value stays a small number so
             // that the key alone grows.
             return Json{{"props", {{std::string(n, 'k'), 1}}}};
         },
         kMaxPropertyKeyBytes},
        {"property value", MsgType::SetRoomProps,
         [](size_t n) {
             return Json{{"props", {{"k", std::string(n, 'v')}}}};
         },
         kMaxPropertyValueBytes},
        {"call name", MsgType::Rpc,
         [](size_t n) {
             // Starts from a call with no arguments and swaps the name, so the argument limits
             // play no part in the outcome.
             Json b = RpcBody(Json::array());
             b["name"] = std::string(n, 'c');
             return b;
         },
         kMaxRpcNameBytes},
        {"template path", MsgType::Instantiate,
         [](size_t n) {
             return Json{{"view", 2001}, {"path", std::string(n, 'p')}, {"pos", {0, 0, 0}}, {"rot", 0},
                         {"group", 0},   {"data", Json::array()}};
         },
         kMaxTemplatePathBytes},
    };
    for (const auto& c : cases) {
        // Both sides of the edge are checked: at the limit the text passes, one byte further it
        // does not. A limit that moved by one in either direction would fail one of these two
        // lines.
        EXPECT_TRUE(Accepted(c.type, c.body(c.limit))) << c.what;
        EXPECT_FALSE(Accepted(c.type, c.body(c.limit + 1))) << c.what;
    }
}

TEST(Protocol, BoundsCallArgumentsAndPropertyCountsByTheirPackedSize) {
    // One text of 1000 bytes packs to 1004 bytes inside the array: within 1 KiB; two such are not.
    const std::string text(1000, 'a');
    // The 1004 bytes are one for the array header, three for the text's header and the 1000
    // characters themselves. That leaves 20 bytes up to 1024, and the second text in the next
    // check needs more than that with its own header byte.
    EXPECT_TRUE(Accepted(MsgType::Rpc, RpcBody({text})));
    EXPECT_FALSE(Accepted(MsgType::Rpc, RpcBody({text, "bbbbbbbbbbbbbbbbbbbbbbbbb"})));
    // Each 1 packs to a single byte, so this list is about the number of values and not about long
    // ones. The parentheses around the vector make it a plain JSON array.
    EXPECT_FALSE(Accepted(MsgType::Rpc, RpcBody(Json(std::vector<int>(kMaxValuesPerList + 1, 1)))));
    // The keys are numbered so that they all differ; the object therefore holds exactly
    // kMaxPropertiesPerOwner entries after the loop.
    Json props = Json::object();
    for (size_t i = 0; i < kMaxPropertiesPerOwner; ++i)
        props["k" + std::to_string(i)] = 1;
    EXPECT_TRUE(Accepted(MsgType::SetRoomProps, {{"props", props}}));
    // This key cannot match a "k" with a number, so it adds an entry instead of replacing one, and
    // the count goes one past the limit.
    props["one-more"] = 1;
    EXPECT_FALSE(Accepted(MsgType::SetRoomProps, {{"props", props}}));
}

TEST(Protocol, SendsStatesAsCompactArraysAndRelaysThemWithTheSender) {
    // Positions and velocities are given as whole numbers of steps. The refusal cases further down
    // show that a fraction such as 0.5 is not taken in their place.
    const Message sent{MsgType::Sync,
                       {{"view", 1001},
                        {"pos", {12288, -18432}},
                        {"vel", {48, 0}},
                        {"facing", -1},
                        {"time", 12345},
                        {"calls", Json::array()}}};
    const auto bytes = Encode(sent);
    ASSERT_FALSE(bytes.empty());
    // In MessagePack's shortest forms the nine items take 18 bytes: one for the array header,
    // three each for 1001, 12288, -18432 and 12345, and one each for 19, 48, 0, -1 and the empty
    // list. The bound leaves room above that, but not for key names.
    EXPECT_LE(bytes.size(), 36u);  // positions and velocities as whole steps, no keys
    const std::string_view wire(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const DecodeResult got = Decode(wire, Direction::ToServer);
    ASSERT_TRUE(got.message) << got.error;
    // The array comes back as the named map that was sent, so code behind Decode does not see the
    // compact layout.
    EXPECT_EQ(got.message->body, sent.body);

    // Takes the encoded state and the sender's number, and returns the bytes for the clients. An
    // empty result means that the input was not a state.
    const auto relayed = SyncEventFromSync(wire, 7);
    ASSERT_FALSE(relayed.empty());
    const DecodeResult event =
        Decode(std::string_view(reinterpret_cast<const char*>(relayed.data()), relayed.size()), Direction::ToClient);
    ASSERT_TRUE(event.message) << event.error;
    EXPECT_EQ(event.message->type, MsgType::SyncEvent);
    // The relayed event is the state's body plus one field. Where "sender" is inserted does not
    // matter, because JSON objects compare by key.
    Json expected = sent.body;
    expected["sender"] = 7;
    EXPECT_EQ(event.message->body, expected);
    // Encoding the event directly gives the same bytes as relaying the state.
    EXPECT_EQ(Encode({MsgType::SyncEvent, expected}), relayed);
    // Anything but an encoded Sync is not relayed this way.
    EXPECT_TRUE(SyncEventFromSync(std::string_view(), 7).empty());
    // A valid message of another type: being decodable is not enough to be relayed as a state.
    EXPECT_TRUE(SyncEventFromSync(Pack(MsgType::Ping, {{"ct", 1.0}}), 7).empty());
}

TEST(Protocol, SendsCallsMadeEveryFrameAsCompactArraysAndRelaysThemWithTheSender) {
    const Message sent{MsgType::FrameCall, {{"view", 3}, {"name", "TimerRPC"}, {"args", {42}}}};
    const auto bytes = Encode(sent);
    ASSERT_FALSE(bytes.empty());
    // The bound is exact for MessagePack's shortest forms: one byte each for the array header, the
    // type and the view, nine for "TimerRPC" with its header, and two for the list holding 42, 14
    // in all. One extra item in the layout would break it.
    EXPECT_LE(bytes.size(), 14u);  // no keys: the name and its arguments are most of it
    // The call and its relayed form are both pinned to channel 1, so moving one without the other
    // fails here.
    EXPECT_EQ(ChannelOf(MsgType::FrameCall), 1);
    EXPECT_EQ(ChannelOf(MsgType::FrameCallEvent), 1);
    const std::string_view wire(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const DecodeResult got = Decode(wire, Direction::ToServer);
    ASSERT_TRUE(got.message) << got.error;
    EXPECT_EQ(got.message->type, MsgType::FrameCall);
    EXPECT_EQ(got.message->body, sent.body);

    // The counterpart of SyncEventFromSync for frame calls: encoded call in, encoded event with
    // the sender out.
    const auto relayed = FrameCallEventFromFrameCall(wire, 2);
    const DecodeResult event =
        Decode(std::string_view(reinterpret_cast<const char*>(relayed.data()), relayed.size()), Direction::ToClient);
    ASSERT_TRUE(event.message) << event.error;
    EXPECT_EQ(event.message->type, MsgType::FrameCallEvent);
    Json expected = sent.body;
    expected["sender"] = 2;
    EXPECT_EQ(event.message->body, expected);
    // Relaying the bytes and encoding the event afresh have to agree to the byte, so a change to
    // the layout must be made in both paths.
    EXPECT_EQ(Encode({MsgType::FrameCallEvent, expected}), relayed);
    // Only an encoded FrameCall is relayed this way, and a state only by its own relay.
    EXPECT_TRUE(FrameCallEventFromFrameCall(Pack(MsgType::Ping, {{"ct", 1.0}}), 2).empty());
    // `wire` is a compact array here too, so the state relay has to look at the type and not just
    // at the shape.
    EXPECT_TRUE(SyncEventFromSync(wire, 2).empty());
}

// Where a case needs a message around its error, the rest of that message is kept well formed, so
// that the refusal comes from the named error. Numeric cases sit just past an edge where there is
// one: member limits 0 and 17, a time of 65536 where 16 bits end at 65535, a call age of 128.
TEST(Protocol, RefusesMalformedMessages) {
    struct Case {
        const char* what;
        // Raw bytes, not a JSON body, because several cases are not valid MessagePack or not a map
        // at all.
        std::string bytes;
    };
    // MessagePack carries floating-point numbers as they are, so a NaN can really arrive in a
    // position and has to be refused by the codec.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0xc1 is the one lead byte MessagePack leaves unused. In the text cases, c0 af is a two-byte
    // spelling of "/", which UTF-8 allows only as one byte, and e2 82 is the start of a three-byte
    // character whose last byte is cut off.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not MessagePack", std::string("\xc1\x01", 2)},
        {"truncated map", Pack(MsgType::JoinRoom, {{"room", "duel"}}).substr(0, 5)},
        {"an array",
         [] {
             // An array is a legal outer shape for states and frame calls, but its first item must
             // name such a type. Here it is 1, not one of the numbers the compact cases below
             // begin with.
             const auto b = Json::to_msgpack(Json::array({1}));
             return std::string(b.begin(), b.end());
         }()},
        {"no type",
         [] {
             // Packed directly because Pack would add the "t" that this case is about leaving out.
             const auto b = Json::to_msgpack(Json{{"room", "x"}});
             return std::string(b.begin(), b.end());
         }()},
        {"unknown type", Pack(static_cast<MsgType>(63), Json::object())},
        {"server type sent to the server", Pack(MsgType::Welcome, {{"time", 1.0}})},
        {"missing field", Pack(MsgType::CreateRoom, {{"room", "duel"}, {"listed", true}, {"open", true}})},
        {"unknown field", Pack(MsgType::JoinRoom, {{"room", "duel"}, {"extra", 1}})},
        {"text where a flag belongs",
         Pack(MsgType::CreateRoom, {{"room", "d"}, {"listed", "yes"}, {"open", true}, {"max", 2}})},
        {"member limit 0", Pack(MsgType::CreateRoom, {{"room", "d"}, {"listed", true}, {"open", true}, {"max", 0}})},
        {"member limit 17", Pack(MsgType::CreateRoom, {{"room", "d"}, {"listed", true}, {"open", true}, {"max", 17}})},
        {"empty room name", Pack(MsgType::JoinRoom, {{"room", ""}})},
        {"control character", Pack(MsgType::SetNickname, {{"nick", "a\nb"}})},
        {"invalid UTF-8", Pack(MsgType::SetNickname, {{"nick", "\xff\xfe"}})},
        {"overlong UTF-8", Pack(MsgType::SetNickname, {{"nick", "\xc0\xaf"}})},
        {"truncated UTF-8", Pack(MsgType::SetNickname, {{"nick", "ab\xe2\x82"}})},
        {"not-a-number position", PackSync({19, 1001, nan, 0, 0, 0, 1, 0, Json::array()})},
        {"a fraction of a position step", PackSync({19, 1001, 0.5, 0, 0, 0, 1, 0, Json::array()})},
        {"text where a velocity belongs", PackSync({19, 1001, 0, 0, "fast", 0, 1, 0, Json::array()})},
        {"facing 2", PackSync({19, 1001, 0, 0, 0, 0, 2, 0, Json::array()})},
        {"a state's time past its wrap", PackSync({19, 1001, 0, 0, 0, 0, 1, 65536, Json::array()})},
        {"a state's time in seconds", PackSync({19, 1001, 0, 0, 0, 0, 1, 0.5, Json::array()})},
        {"carried calls without a name", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, {1, 2, 3}})},
        {"a carried name without calls", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, {1, "shot"}})},
        {"a carried call too old", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, {1, "shot", 128}})},
        {"a carried call with an empty name", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, {1, "", 0}})},
        {"carried calls numbered past the wrap", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, {65536, "shot", 0}})},
        {"too many carried calls",
         PackSync({19, 1001, 0, 0, 0, 0, 1, 0, Json(std::vector<int>(kMaxCarriedItems + 1, 1))})},
        {"sync an item short", PackSync({19, 1001, 0, 0, 0, 0, 1, 0})},
        {"sync an item over", PackSync({19, 1001, 0, 0, 0, 0, 1, 0, Json::array(), 1})},
        {"sync as a map",
         Pack(
             MsgType::Sync,
             {{"view", 1001}, {"pos", {0, 0}}, {"vel", {0, 0}}, {"facing", 1}, {"time", 0}, {"calls", Json::array()}})},
        {"empty array", PackSync(Json::array())},
        {"frame call of three items", PackSync({20, 3, "TimerRPC"})},
        {"frame call with a sender", PackSync({20, 3, "TimerRPC", {1}, 2})},
        {"frame call with an empty name", PackSync({20, 3, "", {1}})},
        {"frame call with arguments that are not a list", PackSync({20, 3, "TimerRPC", 1})},
        {"frame call as a map", Pack(MsgType::FrameCall, {{"view", 3}, {"name", "TimerRPC"}, {"args", {1}}})},
        {"relayed frame call sent to the server", PackSync({84, 3, "TimerRPC", {1}, 2})},
        {"score beyond 32 bits", Pack(MsgType::AddScore, {{"actor", 1}, {"delta", int64_t{1} << 40}})},
        {"property value of a map", Pack(MsgType::SetRoomProps, {{"props", {{"k", {{"a", 1}}}}}})},
        {"call argument of null", Pack(MsgType::Rpc, RpcBody({nullptr}))},
        {"negative view", Pack(MsgType::Destroy, {{"view", -1}})},
        {"scene index beyond the table", Pack(MsgType::LoadScene, {{"index", 5000}})},
        {"oversized datagram", std::string(kMaxDatagramBytes + 1, '\x90')},
    };
    for (const auto& c : cases) {
        // Every case is decoded as if it arrived at the server, which is why a Welcome and a
        // relayed frame call are errors here.
        const DecodeResult got = Decode(c.bytes, Direction::ToServer);
        EXPECT_FALSE(got.message) << c.what;
        // A refusal has to say why. The wording is left open, so error texts can change without
        // touching this table.
        EXPECT_FALSE(got.error.empty()) << c.what;
    }
}

// Packed by hand: a fixstr key followed by an already packed value, so that a key may come twice.
std::string Entry(const std::string& key, const std::string& packedValue) {
    // A fixstr header is 0xa0 with the length in the low five bits, so "room" gets 0xa4. Keys must
    // be shorter than 32 bytes: a length of 32 would leave the byte at 0xa0, which announces an
    // empty text.
    return std::string(1, static_cast<char>(0xa0 | key.size())) + key + packedValue;
}
std::string MapOf(size_t count, const std::string& entries) {
    // A fixmap header is 0x80 with the number of entries in the low four bits, so three entries
    // give 0x83. The count must be at most 15 and match the entries passed in; nothing here checks
    // either.
    return std::string(1, static_cast<char>(0x80 | count)) + entries;
}

// A JSON object keeps one value per key, so a repeat has to be caught while the bytes are read.
// Three cases repeat a key with a different value; the type is repeated with the same one, so a
// harmless-looking repeat is refused as well.
TEST(Protocol, RefusesAKeyGivenTwiceAtAnyDepth) {
    // MessagePack writes whole numbers from 0 to 127 as the byte itself, so the type number cast
    // to one char is already a packed value. This holds only for type numbers below 128.
    const std::string joinRoom(1, static_cast<char>(MsgType::JoinRoom));
    const std::string roomProps(1, static_cast<char>(MsgType::SetRoomProps));
    const std::string roomList(1, static_cast<char>(MsgType::RoomList));
    // One room of a listing, with five fields. `count` has to include what `extra` adds: 5 with
    // nothing extra, 6 with a second "open". The text "a" is split from "\xa1" because the
    // compiler would otherwise read the a as another hex digit of the escape.
    const auto listing = [](const std::string& extra, size_t count) {
        return MapOf(count, Entry("room",
                                  "\xa1"
                                  "a") +
                                Entry("count", "\x01") + Entry("max", "\x02") + Entry("open", "\xc3") +
                                Entry("removed", "\xc2") + extra);
    };
    struct Case {
        const char* what;
        std::string once;   // accepted
        std::string twice;  // the same with one key repeated
        Direction direction = Direction::ToServer;
    };
    // The repeats sit at different depths: in the message itself, in the map of properties, and in
    // a room inside the list of rooms, where 0x91 opens an array of one item. In the values, 0xc3
    // is true and 0xc2 is false.
    const Case cases[] = {
        {"a field",
         MapOf(2, Entry("t", joinRoom) + Entry("room",
                                               "\xa1"
                                               "a")),
         MapOf(3, Entry("t", joinRoom) +
                      Entry("room",
                            "\xa1"
                            "a") +
                      Entry("room",
                            "\xa1"
                            "b"))},
        {"the type",
         MapOf(2, Entry("t", joinRoom) + Entry("room",
                                               "\xa1"
                                               "a")),
         MapOf(3, Entry("t", joinRoom) + Entry("t", joinRoom) +
                      Entry("room",
                            "\xa1"
                            "a"))},
        {"a property", MapOf(2, Entry("t", roomProps) + Entry("props", MapOf(1, Entry("k", "\x01")))),
         MapOf(2, Entry("t", roomProps) + Entry("props", MapOf(2, Entry("k", "\x01") + Entry("k", "\x02"))))},
        {"a listing's field",
         MapOf(3, Entry("t", roomList) + Entry("full", "\xc3") + Entry("rooms", "\x91" + listing("", 5))),
         MapOf(3, Entry("t", roomList) + Entry("full", "\xc3") +
                      Entry("rooms", "\x91" + listing(Entry("open", "\xc2"), 6))),
         Direction::ToClient},
    };
    for (const Case& c : cases) {
        // Proves that the hand-packed bytes are otherwise right. Without this check a slip in the
        // packing would also be refused, and the second half would show nothing about repeats.
        const DecodeResult once = Decode(c.once, c.direction);
        EXPECT_TRUE(once.message) << c.what << ": " << once.error;
        const DecodeResult twice = Decode(c.twice, c.direction);
        EXPECT_FALSE(twice.message) << c.what;
        EXPECT_EQ(twice.error, "repeated key") << c.what;
    }
}

TEST(Protocol, AcceptsAClaimedSenderOnCallsSoThatTheServerCanOverrideIt) {
    Json body = RpcBody({25});
    // An optional field of a call to the server. The compact frame call differs: with a sender
    // added it is among the refused messages above.
    body["sender"] = 7;
    EXPECT_TRUE(Accepted(MsgType::Rpc, body));
}

TEST(Protocol, TakesAnEchoFlagOnCallsOnlyAsABoolAndNeverOnRelayedCalls) {
    // Pairs a value for "echo" with whether the call is accepted. The number 1 and null are
    // refused rather than converted, and so is a list that holds true.
    const std::pair<Json, bool> cases[] = {
        {true, true}, {false, true}, {1, false}, {"yes", false}, {nullptr, false}, {Json::array({true}), false},
    };
    for (const auto& [echo, ok] : cases) {
        Json body = RpcBody({25});
        body["echo"] = echo;
        EXPECT_EQ(Accepted(MsgType::Rpc, body), ok) << echo.dump();
    }
    const DecodeResult absent = Decode(Pack(MsgType::Rpc, RpcBody({25})), Direction::ToServer);
    ASSERT_TRUE(absent.message);
    // Leaving the flag out reads the same as sending false, so a caller that does not know it gets
    // no echo.
    EXPECT_FALSE(absent.message->body.value("echo", false));
    // The server answers with a plain RpcEvent: a client refuses an echo flag there like any unknown field.
    const Json event = {{"view", 5}, {"name", "f"}, {"args", Json::array()}, {"sender", 1}, {"echo", true}};
    EXPECT_FALSE(Accepted(MsgType::RpcEvent, event, Direction::ToClient));
}

TEST(Protocol, ChecksTemplatePaths) {
    struct Case {
        const char* path;
        bool ok;
    };
    // The accepted paths are names of letters, digits and underscores joined by single slashes. A
    // dot is refused anywhere, which rules out ".." along with file extensions, and so are empty
    // names, whether at the start, at the end or between two slashes.
    const Case cases[] = {
        {"NetworkTemplates/PlayerManager", true},
        {"Body", true},
        {"a/b_c/D9", true},
        {"", false},
        {"../etc", false},
        {"a/../b", false},
        {"/abs", false},
        {"trailing/", false},
        {"a//b", false},
        {"with space", false},
        {"dot.json", false},
        {"back\\slash", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemplatePath(c.path), c.ok) << c.path;
}

TEST(Protocol, SplitsPropertiesIntoGroupsThatFitADatagram) {
    // Thirty-two properties whose values all have the greatest length allowed, so that the split
    // has real work to do.
    Properties big;
    for (int i = 0; i < 32; ++i)
        big["key" + std::to_string(i)] = std::string(kMaxPropertyValueBytes, 'v');
    const auto groups = SplitProperties(big);
    // Adds up the group sizes, so that a property left out of the groups shows up in the count at
    // the end.
    size_t total = 0;
    for (const auto& group : groups) {
        total += group.size();
        // Wraps each group in the message that would carry it, since the type, the actor and the
        // keys take space too. Encode returns nothing for a message that is too large, so a
        // non-empty result means that the group fits.
        const auto bytes = Encode(Message{MsgType::PlayerProps, {{"actor", 1}, {"props", ToJson(group)}}});
        EXPECT_FALSE(bytes.empty());
    }
    EXPECT_EQ(total, big.size());
}

TEST(Protocol, RefusesToEncodeAMessageLargerThanADatagram) {
    // The text alone is as long as a whole datagram, so the message with its keys is longer.
    // Failure is reported as an empty vector, which callers have to check before sending.
    EXPECT_TRUE(Encode(Message{MsgType::SetNickname, {{"nick", std::string(kMaxDatagramBytes, 'x')}}}).empty());
}

}  // namespace
}  // namespace rt::net
