// The remote-call fast paths: they read what the decoder reads, refuse what it refuses (leaving those bytes to
// it), and a relayed call carries the arguments exactly as received.
#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/protocol/rpc_wire.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rt::net {
namespace {

using Json = nlohmann::json;

// Json objects keep their keys sorted, so a packed call runs args, buffered, name, t, view
// whatever order a test wrote them in.
std::string Pack(Json body) {
    const auto bytes = Json::to_msgpack(body);
    return std::string(bytes.begin(), bytes.end());
}

// Borrows the vector's memory without a copy: the vector must outlive each use of the view. A
// temporary will do only inside the full expression that creates it.
std::string_view View(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The smallest complete call, with the five keys that both readers want. Tests change or add one
// key at a time, so that a different verdict can be traced to that key.
Json Call(Json args) {
    return {{"t", static_cast<int>(MsgType::Rpc)},
            {"view", 5},
            {"name", "RPC_TakeDamge"},
            {"args", std::move(args)},
            {"buffered", false}};
}

TEST(RpcWire, ReadsAPlainCallAsTheDecoderDoesAndRelaysItsArgumentsByteForByte) {
    // One argument of each plain kind, plus a negative number and a text whose UTF-8 form takes
    // more bytes than it has characters.
    const Json args = {25, -3, 1.5, "hit", true, "ü"};
    const std::string bytes = Pack(Call(args));
    const auto call = ReadRpc(bytes);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->view, 5);
    EXPECT_EQ(call->name, "RPC_TakeDamge");
    EXPECT_FALSE(call->buffered);
    // The fast reader leaves the argument list packed, so the test has to unpack it here. That is
    // what lets a relay pass it on without rebuilding it.
    EXPECT_EQ(Json::from_msgpack(call->args), args);
    ASSERT_TRUE(Decode(bytes, Direction::ToServer).message);

    // The relay adds the sender, here actor 2, which the incoming call did not name. The event is
    // then read by both the decoder and the fast event reader, in the direction towards a client.
    const std::vector<uint8_t> relayed = RpcEventBytes(*call, 2);
    const DecodeResult decoded = Decode(View(relayed), Direction::ToClient);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->type, MsgType::RpcEvent);
    EXPECT_EQ(decoded.message->body.at("args"), args);
    EXPECT_EQ(decoded.message->body.at("sender"), 2);
    const auto event = ReadRpcEvent(View(relayed));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->sender, 2);
    // The event reader's arguments go through ToJson to be compared, unlike those of the call
    // above, which were still MessagePack.
    EXPECT_EQ(ToJson(event->args), args);
}

TEST(RpcWire, PacksACallThatTheDecoderReadsBack) {
    // An int, a text, a bool and a fraction: the kinds must survive packing, since the comparison
    // below is made on JSON values.
    const NetValues args{NetValue{7}, NetValue{std::string("x")}, NetValue{false}, NetValue{0.25}};
    const std::vector<uint8_t> bytes = RpcBytes(9, "RPC_Shoot", args, true);
    const DecodeResult decoded = Decode(View(bytes), Direction::ToServer);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->type, MsgType::Rpc);
    EXPECT_EQ(decoded.message->body.at("view"), 9);
    EXPECT_EQ(decoded.message->body.at("buffered"), true);
    EXPECT_EQ(decoded.message->body.at("args"), ToJson(args));
}

TEST(RpcWire, ReadsAndPacksTheEchoFlagAsTheDecoderDoes) {
    // Absent, false and true are read; the packer writes the key only when true.
    struct Case {
        const char* what;
        // Empty means that the key is left out of the map, which is a different input from a null
        // value; null is refused in a later test.
        std::optional<bool> echo;
    };
    const Case cases[] = {{"absent", std::nullopt}, {"false", false}, {"true", true}};
    for (const auto& c : cases) {
        Json body = Call({1});
        if (c.echo) body["echo"] = *c.echo;
        const std::string bytes = Pack(body);
        const auto call = ReadRpc(bytes);
        ASSERT_TRUE(call) << c.what;
        // A missing key reads as false, so the first two cases must give the same result although
        // their bytes differ.
        EXPECT_EQ(call->echo, c.echo.value_or(false)) << c.what;
        const DecodeResult decoded = Decode(bytes, Direction::ToServer);
        ASSERT_TRUE(decoded.message) << c.what;
        // The default covers a decoded body without the key, so absent and false compare alike on
        // the decoder's side too.
        EXPECT_EQ(decoded.message->body.value("echo", false), call->echo) << c.what;
    }
    // Every field at once: seven keys, the most a call carries.
    Json full = Call({1});
    full["sender"] = 3;
    full["echo"] = true;
    // The packed string is a temporary that is gone after this line, so only the flag held in the
    // result is read below, nothing that might point into the bytes.
    const auto fullCall = ReadRpc(Pack(full));
    ASSERT_TRUE(fullCall);
    EXPECT_TRUE(fullCall->echo);

    for (const bool echo : {false, true}) {
        const std::vector<uint8_t> packed = RpcBytes(9, "RPC_Hit", {NetValue{3}}, true, echo);
        const DecodeResult decoded = Decode(View(packed), Direction::ToServer);
        ASSERT_TRUE(decoded.message);
        // Looks for the key itself and not only its value: with echo false the key must be
        // missing, which a value lookup with a default could not tell from a written false.
        EXPECT_EQ(decoded.message->body.contains("echo"), echo);
        EXPECT_EQ(decoded.message->body.value("echo", false), echo);
        const auto call = ReadRpc(View(packed));
        ASSERT_TRUE(call);
        EXPECT_EQ(call->echo, echo);
        EXPECT_TRUE(call->buffered);
    }
    // Without echo the call is the map of five keys it was before the field existed.
    EXPECT_EQ(RpcBytes(9, "RPC_Hit", {NetValue{3}}, false).front(), 0x85);
}

TEST(RpcWire, LeavesEveryOtherFormToTheDecoder) {
    Json repeatedKey = Call({1});
    // A valid packed call that the table below cuts short. Its last entry is the key "view" with
    // the value 5, so dropping three bytes removes the value and the key's last two letters.
    std::string twice = Pack(repeatedKey);
    Json unknown = Call({1});
    unknown["extra"] = 1;
    Json nullArgument = Call({nullptr});
    Json nested = Call({Json::array({1, 2})});
    Json floatView = Call({1});
    // A JSON 5.0 is packed as a float and not as the integer 5, so the number is right and only
    // its kind is wrong.
    floatView["view"] = 5.0;
    Json emptyName = Call({1});
    emptyName["name"] = "";
    // The text alone is one byte longer than the limit for the whole list, so the list is too long
    // whatever its headers add.
    Json longText = Call({std::string(kMaxRpcArgsBytes + 1, 'a')});
    Json intEcho = Call({1});
    intEcho["echo"] = 1;
    Json textEcho = Call({1});
    textEcho["echo"] = "true";
    Json nullEcho = Call({1});
    nullEcho["echo"] = nullptr;
    // Complete as an event apart from the echo key, so that key alone is the reason for refusing
    // it.
    Json eventWithEcho = {{"t", static_cast<int>(MsgType::RpcEvent)},
                          {"view", 5},
                          {"name", "f"},
                          {"args", Json::array()},
                          {"sender", 1},
                          {"echo", true}};
    const std::pair<const char*, std::string> cases[] = {
        {"an unknown key", Pack(unknown)},
        {"a null argument", Pack(nullArgument)},
        {"a nested argument", Pack(nested)},
        {"a view that is a float", Pack(floatView)},
        {"an empty name", Pack(emptyName)},
        {"arguments over the limit", Pack(longText)},
        {"a truncated call", twice.substr(0, twice.size() - 3)},
        {"not a map", Pack(Json::array({17, 5}))},
        {"an echo that is an int", Pack(intEcho)},
        {"an echo that is a text", Pack(textEcho)},
        {"an echo that is null", Pack(nullEcho)},
    };
    // Both sides are asked about the same bytes: a form that the fast reader turns down must get
    // the same answer from the decoder, or the two would disagree on what a call is.
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(ReadRpc(bytes)) << what;
        if (Decode(bytes, Direction::ToServer).message) ADD_FAILURE() << what << ": the decoder accepts it";
    }
    // A relayed call never carries an echo flag.
    const std::string event = Pack(eventWithEcho);
    EXPECT_FALSE(ReadRpcEvent(event));
    EXPECT_FALSE(Decode(event, Direction::ToClient).message);
}

// A map packed by hand from keys and already packed values, so that a key can appear twice.
std::string HandMap(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The short map header has four bits for the count, so this serves up to 15 entries: five give
    // 0x85, six give 0x86.
    std::string out(1, static_cast<char>(0x80 | entries.size()));
    for (const auto& [key, value] : entries) {
        // The short text header has five bits for the length, enough for keys of up to 31 bytes:
        // "view" gets 0xa4. The value is appended untouched, so the caller must pass it already
        // packed.
        out += static_cast<char>(0xa0 | key.size());
        out += key + value;
    }
    return out;
}

TEST(RpcWire, RefusesAKeyGivenTwiceAsTheDecoderDoes) {
    // The message type goes in as one raw byte, which MessagePack reads as that very integer as
    // long as it is below 128.
    const std::string rpc(1, static_cast<char>(MsgType::Rpc)), event(1, static_cast<char>(MsgType::RpcEvent));
    // The values are MessagePack by hand: 0xa1 opens a text of one byte, 0x91 a list of one item,
    // and 0xc2 is false. The name is split into two literals because "\xa1f" would take the f as
    // another hex digit.
    const std::vector<std::pair<std::string, std::string>> call = {{"t", rpc},
                                                                   {"view", "\x05"},
                                                                   {"name",
                                                                    "\xa1"
                                                                    "f"},
                                                                   {"args", "\x91\x01"},
                                                                   {"buffered", "\xc2"}};
    const std::vector<std::pair<std::string, std::string>> relayed = {{"t", event},
                                                                      {"view", "\x05"},
                                                                      {"name",
                                                                       "\xa1"
                                                                       "f"},
                                                                      {"args", "\x91\x01"},
                                                                      {"sender", "\x02"}};
    // Both maps must be accepted as they stand; otherwise the refusals below could come from a
    // mistake in the handmade bytes and not from the repeated key.
    ASSERT_TRUE(ReadRpc(HandMap(call)));
    ASSERT_TRUE(ReadRpcEvent(HandMap(relayed)));
    // Each key again, with the same value or another one: a reader that kept the first or the last would differ.
    const std::pair<std::string, std::string> repeats[] = {
        {"t", rpc},
        {"view", "\x05"},
        {"view", "\x06"},
        {"name",
         "\xa1"
         "g"},
        {"args", "\x90"},
        {"buffered", "\xc3"},
        {"echo", "\xc3"},
        {"sender", "\x03"},
    };
    for (const auto& repeat : repeats) {
        auto twice = call;
        twice.push_back(repeat);
        // The plain call has neither of these keys, so adding one once would repeat nothing. The
        // second copy makes it a duplicate.
        if (repeat.first == "echo" || repeat.first == "sender") twice.push_back(repeat);
        const std::string bytes = HandMap(twice);
        EXPECT_FALSE(ReadRpc(bytes)) << repeat.first;
        EXPECT_FALSE(Decode(bytes, Direction::ToServer).message) << repeat.first;

        // An event built here has no buffered or echo key, so appending one would test an
        // unexpected key and not a repeated one.
        if (repeat.first == "buffered" || repeat.first == "echo") continue;
        auto eventTwice = relayed;
        // The type needs the event's own number, or the repeat would also contradict the kind of
        // message. The other values fit both forms; sender is already there as 2, so a single 3
        // repeats it.
        eventTwice.push_back(repeat.first == "t" ? std::pair<std::string, std::string>{"t", event} : repeat);
        if (repeat.first == "sender") eventTwice.back().second = "\x03";
        const std::string eventBytes = HandMap(eventTwice);
        EXPECT_FALSE(ReadRpcEvent(eventBytes)) << repeat.first;
        EXPECT_FALSE(Decode(eventBytes, Direction::ToClient).message) << repeat.first;
    }
}

TEST(RpcWire, ReadsAndPacksTheKeepRuleAsTheDecoderDoes) {
    struct Case {
        const char* what;
        // Held as JSON so that one table can carry whole numbers, a fraction and a text.
        Json keep;
        bool valid;
    };
    const Case cases[] = {{"one second", 1, true},
                          {"the longest", kMaxKeepSeconds, true},
                          {"zero", 0, false},
                          {"beyond the longest", kMaxKeepSeconds + 1, false},
                          {"a number with a fraction", 2.5, false},
                          {"a text", "3", false}};
    for (const Case& c : cases) {
        Json body = Call(Json::array());
        // The base call says false here; a keep rule is tried on a call that is to be buffered.
        body["buffered"] = true;
        body["keep"] = c.keep;
        const std::string bytes = Pack(body);
        const auto call = ReadRpc(bytes);
        // Decoder and fast reader are each held to the expected verdict, so they cannot pass by
        // being wrong together. The accepted range is 1 to kMaxKeepSeconds, with both ends
        // included.
        EXPECT_EQ(Decode(bytes, Direction::ToServer).message.has_value(), c.valid) << c.what;
        EXPECT_EQ(call.has_value(), c.valid) << c.what;
        if (call) {
            EXPECT_EQ(call->keepSeconds, c.keep.get<int>()) << c.what;
        }
    }
    // Every field at once: eight keys.
    const std::vector<uint8_t> packed = RpcBytes(9, "Instantiation", {}, true, true, 3);
    const DecodeResult decoded = Decode(View(packed), Direction::ToServer);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->body["keep"], 3);
    const auto call = ReadRpc(View(packed));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->keepSeconds, 3);
    EXPECT_TRUE(call->echo);
    // Zero is refused on the wire, as the table shows, so in the result it can stand for a missing
    // rule without being mistaken for a sent one. The packed temporary lives until this expression
    // ends, which is long enough to read the number.
    EXPECT_EQ(ReadRpc(View(RpcBytes(9, "Instantiation", {}, true)))->keepSeconds, 0);  // no rule: kept whole
}

// States and calls made every frame travel as arrays: the in-place reader takes exactly what the decoder takes,
// with the same view, and leaves everything else (refused or packed otherwise) to it.
TEST(RpcWire, ReadsChannelOneArraysAsTheDecoderDoes) {
    const int sync = static_cast<int>(MsgType::Sync);
    const int frameCall = static_cast<int>(MsgType::FrameCall);
    struct Case {
        const char* what;
        // The type asked of the reader. It is separate from the first item of the array, so that a
        // case can ask for one type and hold another.
        MsgType type;
        Json items;
        bool fast;  // read in place (the decoder accepts it too)
    };
    // A state has nine items: type and view first, a coordinate third, the facing (-1 to 1)
    // seventh, the time (up to 65535) eighth and the carried calls last. That last list is empty,
    // or a number followed by names that each have at least one number after them. Most refused
    // cases break just one of these rules.
    const Case cases[] = {
        {"state", MsgType::Sync, {sync, 1001, 12288, -16384, 4, 0, 1, 12500, Json::array()}, true},
        {"state with shots",
         MsgType::Sync,
         {sync, 1001, 3, -2, 0, 0, -1, 7, {65535, "2|Instantiation", 9, 1, 0}},
         true},
        {"state with two names", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 1, 0, {0, "1|a", 3, "2|b", 2}}, true},
        {"state at the coordinate limit",
         MsgType::Sync,
         {sync, 1001, kMaxPositionSteps, 0, 0, 0, 0, 1, Json::array()},
         true},
        {"state beyond it", MsgType::Sync, {sync, 1001, kMaxPositionSteps + 1, 0, 0, 0, 0, 1, Json::array()}, false},
        {"state with a fraction", MsgType::Sync, {sync, 1001, 0.5, 0, 0, 0, 0, 1, Json::array()}, false},
        {"state with view 0", MsgType::Sync, {sync, 0, 0, 0, 0, 0, 0, 1, Json::array()}, false},
        {"state facing 2", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 2, 1, Json::array()}, false},
        {"state with a text", MsgType::Sync, {sync, 1001, "x", 0, 0, 0, 0, 1, Json::array()}, false},
        {"state's time past the wrap", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 65536, Json::array()}, false},
        {"state with a carried name alone", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1, {1, "a"}}, false},
        {"state with carried calls without a name", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1, {1, 2, 3}}, false},
        {"state with two names in a row", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1, {1, "a", "b", 3}}, false},
        {"state with a carried call too old", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1, {1, "a", 128}}, false},
        {"state with too many carried calls",
         MsgType::Sync,
         {sync, 1001, 0, 0, 0, 0, 0, 1, Json(std::vector<int>(kMaxCarriedItems + 1, 1))},
         false},
        {"state an item short", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1}, false},
        {"state an item over", MsgType::Sync, {sync, 1001, 0, 0, 0, 0, 0, 1, Json::array(), 1}, false},
        {"frame call", MsgType::FrameCall, {frameCall, 5, "TimerRPC", {59.5, 3, "a", true}}, true},
        {"frame call without arguments", MsgType::FrameCall, {frameCall, 5, "TimerRPC", Json::array()}, true},
        {"frame call without a name", MsgType::FrameCall, {frameCall, 5, "", Json::array()}, false},
        {"frame call with a control character", MsgType::FrameCall, {frameCall, 5, "T\x01", Json::array()}, false},
        {"frame call with a list argument", MsgType::FrameCall, {frameCall, 5, "T", {{1, 2}}}, false},
        {"frame call with too many arguments",
         MsgType::FrameCall,
         {frameCall, 5, "T", Json(std::vector<int>(kMaxValuesPerList + 1, 1))},
         false},
        {"a state read as a frame call", MsgType::FrameCall, {sync, 1001, 0, 0, 0, 0, 0, 1, Json::array()}, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = Pack(c.items);
        const std::optional<int> view = ReadArrayView(bytes, c.type);
        const DecodeResult decoded = Decode(bytes, Direction::ToServer);
        // A missing view means only that the reader declined the bytes; the decoder's answer is
        // examined separately below.
        EXPECT_EQ(view.has_value(), c.fast) << c.what;
        if (view) {
            ASSERT_TRUE(decoded.message) << c.what << ": " << decoded.error;
            EXPECT_EQ(decoded.message->type, c.type) << c.what;
            EXPECT_EQ(decoded.message->body["view"].get<int>(), *view) << c.what;
        }
        // Declining is also right when the bytes are a good message of another type. In the
        // table's last case the decoder accepts a state while a frame call was asked for, so only
        // the type has to differ.
        if (!c.fast && decoded.message) {
            EXPECT_NE(decoded.message->type, c.type) << c.what;
        }
    }
    // Bytes after the array, and an array with a wider header than it needs, go to the decoder.
    const std::string state = Pack(Json{sync, 1001, 0, 0, 0, 0, 0, 1, Json::array()});
    // The extra byte is built with a count because the literal "\0" would convert to an empty
    // string and add nothing.
    EXPECT_FALSE(ReadArrayView(state + std::string(1, '\0'), MsgType::Sync));
    std::string wide = state;
    // Nine items normally fit the one-byte header 0x99. Here the same array gets the three-byte
    // form, 0xdc and a 16-bit count of 9. The explicit length keeps the zero byte from ending the
    // string early.
    wide.replace(0, 1, std::string("\xdc\x00\x09", 3));
    EXPECT_FALSE(ReadArrayView(wide, MsgType::Sync));
    // The wide form is still a valid message, so the in-place reader's refusal must not be taken
    // as a verdict: the caller has to ask the decoder next.
    EXPECT_TRUE(Decode(wide, Direction::ToServer).message);
}

}  // namespace
}  // namespace rt::net
