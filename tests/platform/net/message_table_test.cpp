// The message table drives the codec and the protocol's reference: every message it lists decodes exactly the fields
// it lists, and docs/protocol.md holds the reference generated from it.
#include "platform/net/protocol/protocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace rt::net {
namespace {

using Json = nlohmann::json;

constexpr const char* kBegin = "<!-- message reference: generated from the message table";
constexpr const char* kEnd = "<!-- end of the message reference -->";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A value the decoder accepts for a field: its smallest int, a short text, a listing of a room, ...
Json SampleOf(const FieldSpec& spec) {
    switch (spec.kind) {
        case FieldKind::Int:
            return spec.max;
        case FieldKind::Double:
            return 1.5;
        case FieldKind::Bool:
            return true;
        case FieldKind::Text:
        case FieldKind::Name:
        case FieldKind::ShownText:
        case FieldKind::ShownName:
            return "x";
        case FieldKind::Path:
            return "NetworkTemplates/Shot";
        case FieldKind::Props:
            return {{"k", 1}};
        case FieldKind::Values:
            return {1, "a"};
        case FieldKind::Vec2:
            return {1.5, -2.0};
        case FieldKind::Vec3:
            return {1.5, -2.0, 0.0};
        case FieldKind::Steps2:
            return {192, -256};
        case FieldKind::Carried:
            return {7, "2|Instantiation", 3, 0};
        case FieldKind::Rooms: {
            Json listing = Json::object();
            for (const FieldSpec& item : kRoomListingFields)
                listing[item.key] = SampleOf(item);
            return Json::array({listing});
        }
    }
    return nullptr;
}

Json SampleBody(const MessageSpec& spec) {
    Json body = Json::object();
    for (const FieldSpec& f : spec.fields)
        body[f.key] = SampleOf(f);
    return body;
}

// A value of the wrong type for a field.
Json WrongFor(const FieldSpec& spec) {
    const bool textual = spec.kind == FieldKind::Bool || spec.kind == FieldKind::Text || spec.kind == FieldKind::Name ||
                         spec.kind == FieldKind::ShownText || spec.kind == FieldKind::ShownName ||
                         spec.kind == FieldKind::Path;
    return textual ? Json(7) : Json("text");
}

// A channel-1 message laid out by hand: [t, each field in order, a vector as its two numbers].
std::string PackedArray(const MessageSpec& spec, const Json& body, const FieldSpec* wrong = nullptr) {
    Json items = Json::array({static_cast<int>(spec.type)});
    for (const FieldSpec& f : spec.fields) {
        const Json& value = body.at(f.key);
        if (&f == wrong) {
            items.push_back(WrongFor(f));
            if (f.kind == FieldKind::Vec2 || f.kind == FieldKind::Steps2) items.push_back(value[1]);
        } else if (f.kind == FieldKind::Vec2 || f.kind == FieldKind::Steps2) {
            items.push_back(value[0]);
            items.push_back(value[1]);
        } else {
            items.push_back(value);
        }
    }
    const auto bytes = Json::to_msgpack(items);
    return std::string(bytes.begin(), bytes.end());
}

Direction DirectionOf(MsgType type) {
    return static_cast<int>(type) < 64 ? Direction::ToServer : Direction::ToClient;
}

DecodeResult EncodeAndDecode(MsgType type, const Json& body) {
    const auto bytes = Encode({type, body});
    return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), DirectionOf(type));
}

TEST(MessageTable, DocsHoldTheReferenceGeneratedFromTheTable) {
    const std::string path = PROTOCOL_DOC;
    std::string doc = ReadFile(path);
    const size_t begin = doc.find(kBegin);
    ASSERT_NE(begin, std::string::npos) << path << " has no line starting " << kBegin;
    const size_t from = doc.find('\n', begin) + 1;
    const size_t end = doc.find(kEnd, from);
    ASSERT_NE(end, std::string::npos) << path << " has no line " << kEnd;
    const std::string generated = MessageReference() + "\n";
    if (std::getenv("RUNFIRE_WRITE_DOCS")) {
        doc.replace(from, end - from, generated);
        std::ofstream(path, std::ios::binary) << doc;
        GTEST_SKIP() << "wrote the message reference into " << path;
    }
    EXPECT_EQ(doc.substr(from, end - from), generated)
        << path << " differs from the message table: run this test with RUNFIRE_WRITE_DOCS=1 to write it";
}

TEST(MessageTable, AFieldAddedToAMessageChangesTheReference) {
    std::vector<MessageSpec> changed = Messages();
    for (auto& spec : changed) {
        if (spec.type == MsgType::Destroyed) spec.fields.push_back(Optional(field::dropped));
    }
    const std::string before = MessageReference();
    const std::string after = MessageReference(changed);
    EXPECT_NE(before, after);
    EXPECT_NE(after.find("| 80 | Destroyed | `view` int 1–2000001000, `dropped?` bool |"), std::string::npos) << after;
}

TEST(MessageTable, ListsEveryTypeOnceWithDistinctKeys) {
    std::set<int> types;
    for (const MessageSpec& spec : Messages()) {
        const int t = static_cast<int>(spec.type);
        EXPECT_TRUE(types.insert(t).second) << spec.name << " listed twice";
        EXPECT_TRUE((t >= 1 && t < 64) || (t >= 64 && t < 128)) << spec.name;
        std::set<std::string> keys;
        for (const FieldSpec& f : spec.fields) {
            EXPECT_TRUE(keys.insert(f.key).second) << spec.name << " has " << f.key << " twice";
            // An array has no place for an absent item.
            if (spec.channel == 1) {
                EXPECT_FALSE(f.optional) << spec.name << "." << f.key;
            }
        }
        EXPECT_EQ(FindMessage(t), &spec);
    }
    EXPECT_EQ(FindMessage(0), nullptr);
    EXPECT_EQ(FindMessage(63), nullptr);
}

// The server relays a state or a call made every frame by copying its bytes and appending the sender, so each event's
// fields must be its request's fields and the sender.
TEST(MessageTable, RelayedArraysAreTheirRequestsAndTheSender) {
    const std::pair<MsgType, MsgType> relays[] = {{MsgType::Sync, MsgType::SyncEvent},
                                                  {MsgType::FrameCall, MsgType::FrameCallEvent}};
    for (const auto& [request, event] : relays) {
        const MessageSpec& req = *FindMessage(static_cast<int>(request));
        const MessageSpec& ev = *FindMessage(static_cast<int>(event));
        EXPECT_EQ(req.channel, 1);
        EXPECT_EQ(ev.channel, 1);
        ASSERT_EQ(ev.fields.size(), req.fields.size() + 1) << ev.name;
        for (size_t i = 0; i < req.fields.size(); ++i) {
            EXPECT_STREQ(ev.fields[i].key, req.fields[i].key);
            EXPECT_EQ(ev.fields[i].kind, req.fields[i].kind);
            EXPECT_EQ(ev.fields[i].min, req.fields[i].min);
            EXPECT_EQ(ev.fields[i].max, req.fields[i].max);
        }
        EXPECT_STREQ(ev.fields.back().key, field::sender.key);
    }
}

// For every message of the table: its full body round-trips; without any one required field, with a field of
// another message, or with a wrong-typed field it is refused; an optional field may be left out.
TEST(MessageTable, TheDecoderTakesExactlyTheFieldsOfTheTable) {
    for (const MessageSpec& spec : Messages()) {
        const Json body = SampleBody(spec);
        const DecodeResult whole = EncodeAndDecode(spec.type, body);
        ASSERT_TRUE(whole.message) << spec.name << ": " << whole.error;
        EXPECT_EQ(whole.message->body, body) << spec.name;

        if (spec.channel == 1) {
            EXPECT_TRUE(Decode(PackedArray(spec, body), DirectionOf(spec.type)).message) << spec.name;
            // Every item has its place; a wrong-typed one is refused (a missing one is a wrong length).
            for (const FieldSpec& f : spec.fields)
                EXPECT_FALSE(Decode(PackedArray(spec, body, &f), DirectionOf(spec.type)).message)
                    << spec.name << " with a wrong " << f.key;
            continue;
        }
        for (const FieldSpec& f : spec.fields) {
            Json without = body;
            without.erase(f.key);
            Json wrong = body;
            wrong[f.key] = WrongFor(f);
            EXPECT_EQ(EncodeAndDecode(spec.type, without).message.has_value(), f.optional)
                << spec.name << " without " << f.key;
            EXPECT_FALSE(EncodeAndDecode(spec.type, wrong).message) << spec.name << " with a wrong " << f.key;
        }
        Json extra = body;
        extra["unknown"] = 1;
        EXPECT_FALSE(EncodeAndDecode(spec.type, extra).message) << spec.name << " with an unknown field";
    }
}

TEST(MessageTable, AStateHasNoPlaceForASender) {
    // [t, view, pos.x, pos.y, vel.x, vel.y, facing, time, calls] and one more item: the server kicks such a peer as
    // malformed, so a client must not claim a sender on a state.
    const auto bytes = Json::to_msgpack(Json::array({19, 1001, 0, 0, 0, 0, 1, 0, Json::array(), 7}));
    const DecodeResult got =
        Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Direction::ToServer);
    EXPECT_FALSE(got.message);
    EXPECT_EQ(got.error, "wrong number of items");
}

}  // namespace
}  // namespace rt::net
