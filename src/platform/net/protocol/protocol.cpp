#include "platform/net/protocol/protocol.h"

#include "platform/net/protocol/unique_keys.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rt::net {
namespace {

using Json = nlohmann::json;

// ShownText and ShownName are texts other players read (nicknames, room names): no invisible format characters.
enum class Kind { Int, Double, Bool, Text, Name, ShownText, ShownName, Path, Props, Values, Vec2, Vec3, Rooms };

/// One field of a message type's schema.
struct FieldSpec {
    const char* key;
    Kind kind;
    int64_t min = 0;  ///< Int: smallest value
    int64_t max = 0;  ///< Int: largest value; Text/Name: most bytes; Values: most packed bytes
    bool optional = false;
};

struct TypeSpec {
    MsgType type;
    std::vector<FieldSpec> fields;
};

constexpr int64_t kIntMin = INT32_MIN;
constexpr int64_t kIntMax = INT32_MAX;

FieldSpec IntField(const char* key, int64_t min, int64_t max) {
    return {key, Kind::Int, min, max};
}
FieldSpec Field(const char* key, Kind kind, int64_t max = 0) {
    return {key, kind, 0, max};
}
FieldSpec Optional(FieldSpec spec) {
    spec.optional = true;
    return spec;
}

const std::vector<TypeSpec>& Schemas() {
    static const std::vector<TypeSpec> schemas = [] {
        const FieldSpec actor = IntField("actor", 1, kMaxActorNumber);
        const FieldSpec view = IntField("view", 1, kMaxViewId);
        const FieldSpec room = Field("room", Kind::ShownName, kMaxRoomNameBytes);
        const FieldSpec nick = Field("nick", Kind::ShownText, kMaxNicknameBytes);
        const FieldSpec props = Field("props", Kind::Props);
        const FieldSpec path = Field("path", Kind::Path, kMaxTemplatePathBytes);
        const FieldSpec pos3 = Field("pos", Kind::Vec3);
        const FieldSpec rot = Field("rot", Kind::Double);
        const FieldSpec group = IntField("group", 0, kMaxGroup);
        const FieldSpec data = Field("data", Kind::Values, kMaxInstantiationDataBytes);
        const FieldSpec name = Field("name", Kind::Name, kMaxRpcNameBytes);
        const FieldSpec args = Field("args", Kind::Values, kMaxRpcArgsBytes);
        const FieldSpec sender = IntField("sender", 0, kMaxActorNumber);
        const FieldSpec code = IntField("code", 0, 1000);
        const FieldSpec text = Field("text", Kind::Text, kMaxErrorTextBytes);
        const FieldSpec listed = Field("listed", Kind::Bool);
        const FieldSpec open = Field("open", Kind::Bool);
        const FieldSpec seat = Field("seat", Kind::Name, kSeatTokenBytes);
        const FieldSpec sync[] = {view, Field("pos", Kind::Vec2), Field("vel", Kind::Vec2), IntField("facing", -1, 1),
                                  Field("time", Kind::Double)};
        using T = MsgType;
        return std::vector<TypeSpec>{
            {T::Hello,
             {Field("app", Kind::Text, kMaxAppFieldBytes), Field("build", Kind::Text, kMaxAppFieldBytes), nick}},
            {T::Ping, {Field("ct", Kind::Double)}},
            {T::JoinLobby, {}},
            {T::LeaveLobby, {}},
            {T::SetNickname, {nick}},
            {T::CreateRoom, {room, listed, open, IntField("max", 1, kMaxRoomMembersSetting), Optional(seat)}},
            {T::JoinRoom, {room, Optional(seat)}},
            {T::RejoinRoom, {room, actor, Field("secret", Kind::Name, kMaxSecretBytes)}},
            {T::LeaveRoom, {}},
            {T::SetPlayerProps, {actor, props}},
            {T::SetScore, {actor, IntField("value", kIntMin, kIntMax)}},
            {T::AddScore, {actor, IntField("delta", kIntMin, kIntMax)}},
            {T::SetRoomProps, {props}},
            {T::SetRoomFlags, {Optional(listed), Optional(open)}},
            {T::Instantiate, {view, path, pos3, rot, group, data}},
            {T::Destroy, {view}},
            // A sender a client claims is accepted and ignored: the server stamps the connection's actor.
            // With echo the server sends the call back to its sender too, after the others.
            {T::Rpc,
             {view, name, args, Field("buffered", Kind::Bool), Optional(sender), Optional(Field("echo", Kind::Bool))}},
            {T::LoadScene, {IntField("index", 0, kMaxSceneIndex)}},
            {T::Sync, {sync[0], sync[1], sync[2], sync[3], sync[4], Optional(sender)}},
            {T::FrameCall, {view, name, args}},

            {T::Welcome, {Field("time", Kind::Double)}},
            {T::Pong, {Field("ct", Kind::Double), Field("st", Kind::Double)}},
            {T::Error, {code, IntField("about", 0, 255), text}},
            {T::LobbyJoined, {}},
            {T::RoomList, {Field("full", Kind::Bool), Field("rooms", Kind::Rooms)}},
            {T::Joined,
             {room, actor, Field("secret", Kind::Name, kMaxSecretBytes), IntField("master", 0, kMaxActorNumber), listed,
              open, IntField("max", 1, kMaxRoomMembersSetting), IntField("scene", -1, kMaxSceneIndex),
              Field("rejoined", Kind::Bool)}},
            {T::JoinFailed, {code, text}},
            {T::Left, {}},
            {T::PlayerEntered, {actor, nick}},
            {T::PlayerLeft, {actor, Optional(Field("dropped", Kind::Bool))}},
            {T::MasterChanged, {actor}},
            {T::PlayerProps, {actor, props}},
            {T::RoomProps, {props}},
            {T::RoomFlags, {listed, open}},
            {T::Nickname, {actor, nick}},
            {T::Instantiated, {view, IntField("owner", 1, kMaxActorNumber), path, pos3, rot, group, data}},
            {T::Destroyed, {view}},
            {T::RpcEvent, {view, name, args, sender}},
            {T::SceneLoadEvent, {IntField("index", 0, kMaxSceneIndex), sender}},
            {T::SyncEvent, {sync[0], sync[1], sync[2], sync[3], sync[4], sender}},
            {T::FrameCallEvent, {view, name, args, sender}},
            {T::Redirect, {room, Field("address", Kind::Text, kMaxServerAddressBytes), seat}},
        };
    }();
    return schemas;
}

const TypeSpec* FindSchema(int64_t type) {
    for (const auto& spec : Schemas()) {
        if (static_cast<int64_t>(spec.type) == type) return &spec;
    }
    return nullptr;
}

bool IsFiniteNumber(const Json& j) {
    if (j.is_number_integer()) {
        // Integers travel as numbers too (a whole coordinate); only the magnitude matters.
        const double d =
            j.is_number_unsigned() ? static_cast<double>(j.get<uint64_t>()) : static_cast<double>(j.get<int64_t>());
        return std::fabs(d) <= kMaxCoordinate;
    }
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= kMaxCoordinate;
}

bool IsNumberList(const Json& j, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (const auto& item : j) {
        if (!IsFiniteNumber(item)) return false;
    }
    return true;
}

bool IsName(const Json& j, size_t maxBytes) {
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    return !s.empty() && s.size() <= maxBytes && IsCleanUtf8(s);
}

bool IsText(const Json& j, size_t maxBytes) {
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    return s.size() <= maxBytes && IsCleanUtf8(s);
}

bool IsShownText(const Json& j) {
    return HasNoInvisibleFormat(j.get_ref<const std::string&>());
}

bool IsValue(const Json& j) {
    if (j.is_boolean()) return true;
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(kIntMax);
        const auto n = j.get<int64_t>();
        return n >= kIntMin && n <= kIntMax;
    }
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_string()) return IsText(j, kMaxPropertyValueBytes);
    return false;
}

bool IsProps(const Json& j) {
    if (!j.is_object() || j.size() > kMaxPropertiesPerOwner) return false;
    for (const auto& [key, value] : j.items()) {
        if (key.empty() || key.size() > kMaxPropertyKeyBytes || !IsCleanUtf8(key)) return false;
        if (!IsValue(value)) return false;
    }
    return true;
}

bool IsValues(const Json& j, size_t maxPacked) {
    if (!j.is_array() || j.size() > kMaxValuesPerList) return false;
    for (const auto& item : j) {
        if (!IsValue(item)) return false;
    }
    return PackedSize(j) <= maxPacked;
}

bool IsInt(const Json& j, int64_t min, int64_t max) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        const auto n = j.get<uint64_t>();
        return max >= 0 && n <= static_cast<uint64_t>(max) && static_cast<int64_t>(n) >= min;
    }
    const auto n = j.get<int64_t>();
    return n >= min && n <= max;
}

bool IsRooms(const Json& j) {
    if (!j.is_array() || j.size() > kMaxRoomsPerListMessage) return false;
    for (const auto& r : j) {
        if (!r.is_object() || r.size() != 5) return false;
        if (!r.contains("room") || !IsName(r["room"], kMaxRoomNameBytes) || !IsShownText(r["room"])) return false;
        if (!r.contains("count") || !IsInt(r["count"], 0, kMaxRoomMembersSetting)) return false;
        if (!r.contains("max") || !IsInt(r["max"], 1, kMaxRoomMembersSetting)) return false;
        if (!r.contains("open") || !r["open"].is_boolean()) return false;
        if (!r.contains("removed") || !r["removed"].is_boolean()) return false;
    }
    return true;
}

bool Check(const FieldSpec& spec, const Json& j) {
    switch (spec.kind) {
        case Kind::Int:
            return IsInt(j, spec.min, spec.max);
        case Kind::Double:
            return IsFiniteNumber(j);
        case Kind::Bool:
            return j.is_boolean();
        case Kind::Text:
            return IsText(j, static_cast<size_t>(spec.max));
        case Kind::Name:
            return IsName(j, static_cast<size_t>(spec.max));
        case Kind::ShownText:
            return IsText(j, static_cast<size_t>(spec.max)) && IsShownText(j);
        case Kind::ShownName:
            return IsName(j, static_cast<size_t>(spec.max)) && IsShownText(j);
        case Kind::Path:
            return j.is_string() && IsTemplatePath(j.get_ref<const std::string&>());
        case Kind::Props:
            return IsProps(j);
        case Kind::Values:
            return IsValues(j, static_cast<size_t>(spec.max));
        case Kind::Vec2:
            return IsNumberList(j, 2);
        case Kind::Vec3:
            return IsNumberList(j, 3);
        case Kind::Rooms:
            return IsRooms(j);
    }
    return false;
}

DecodeResult Refuse(std::string why) {
    return DecodeResult{std::nullopt, std::move(why)};
}

bool IsSyncType(int64_t type) {
    return type == static_cast<int64_t>(MsgType::Sync) || type == static_cast<int64_t>(MsgType::SyncEvent);
}

bool IsFrameCallType(int64_t type) {
    return type == static_cast<int64_t>(MsgType::FrameCall) || type == static_cast<int64_t>(MsgType::FrameCallEvent);
}

// The messages of channel 1 travel as a fixed array, kept small because they go many times a second.
bool IsArrayType(int64_t type) {
    return IsSyncType(type) || IsFrameCallType(type);
}

bool IsRelayedType(int64_t type) {
    return type == static_cast<int64_t>(MsgType::SyncEvent) || type == static_cast<int64_t>(MsgType::FrameCallEvent);
}

// Object states: [t, view, pos.x, pos.y, vel.x, vel.y, facing, time]; calls made every frame: [t, view, name, args].
// From the server, the sender follows as one more item.
constexpr size_t kSyncArrayItems = 8;
constexpr size_t kFrameCallArrayItems = 4;

// Spreads an array over the named fields the schema checks; false when its length is wrong.
bool ArrayToFields(const Json& items, int64_t type, Json& body) {
    const size_t plain = IsSyncType(type) ? kSyncArrayItems : kFrameCallArrayItems;
    const size_t expected = plain + (IsRelayedType(type) ? 1 : 0);
    if (items.size() != expected) return false;
    if (IsSyncType(type)) {
        body = {{"view", items[1]},
                {"pos", {items[2], items[3]}},
                {"vel", {items[4], items[5]}},
                {"facing", items[6]},
                {"time", items[7]}};
    } else {
        body = {{"view", items[1]}, {"name", items[2]}, {"args", items[3]}};
    }
    if (expected > plain) body["sender"] = items[plain];
    return true;
}

float AsFloat(const Json& j) {
    return j.is_number() ? j.get<float>() : 0.0f;
}

std::vector<uint8_t> EncodeSync(const Message& message) {
    const Json& b = message.body;
    const auto at = [&b](const char* key, size_t i) {
        const auto it = b.find(key);
        return it != b.end() && it->is_array() && it->size() > i ? AsFloat((*it)[i]) : 0.0f;
    };
    // Positions and velocities go as float32 (exact for the client's float vectors); the time keeps double precision.
    Json items = Json::array({static_cast<int>(message.type), b.value("view", 0), at("pos", 0), at("pos", 1),
                              at("vel", 0), at("vel", 1), b.value("facing", 1), b.value("time", 0.0)});
    if (message.type == MsgType::SyncEvent) items.push_back(b.value("sender", 0));
    return Json::to_msgpack(items);
}

std::vector<uint8_t> EncodeFrameCall(const Message& message) {
    const Json& b = message.body;
    Json items = Json::array({static_cast<int>(message.type), b.value("view", 0), b.value("name", std::string()),
                              b.value("args", Json::array())});
    if (message.type == MsgType::FrameCallEvent) items.push_back(b.value("sender", 0));
    std::vector<uint8_t> bytes = Json::to_msgpack(items);
    if (bytes.size() > kMaxDatagramBytes) return {};
    return bytes;
}

// The relayed form of a request array decoded from `bytes`: one more item (the sender) and the event's type; empty
// unless the bytes start with a fixed array header of `items` and the request's type as a positive fixint.
std::vector<uint8_t> RelayedArray(std::string_view bytes, size_t items, MsgType request, MsgType event, int sender) {
    const auto header = static_cast<uint8_t>(0x90 | items);
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != header ||
        static_cast<uint8_t>(bytes[1]) != static_cast<uint8_t>(request))
        return {};
    std::vector<uint8_t> out;
    out.reserve(bytes.size() + 5);
    out.push_back(static_cast<uint8_t>(header + 1));
    out.push_back(static_cast<uint8_t>(event));
    out.insert(out.end(), bytes.begin() + 2, bytes.end());
    const std::vector<uint8_t> packedSender = Json::to_msgpack(Json(sender));
    out.insert(out.end(), packedSender.begin(), packedSender.end());
    return out;
}

}  // namespace

DecodeResult Decode(std::string_view bytes, Direction direction) {
    if (bytes.empty()) return Refuse("empty packet");
    if (bytes.size() > kMaxDatagramBytes) return Refuse("packet larger than " + std::to_string(kMaxDatagramBytes));
    ParsedTree parsed = ParseUniqueKeys(bytes);
    if (!parsed.error.empty()) return Refuse(std::move(parsed.error));
    Json root = std::move(parsed.tree);
    const bool isArray = root.is_array();
    if (!root.is_object() && !isArray) return Refuse("not a map");
    if (isArray && root.empty()) return Refuse("no message type");
    const auto typeIt = isArray ? root.begin() : root.find("t");
    if (typeIt == root.end() || !typeIt->is_number_integer()) return Refuse("no message type");
    const int64_t type = typeIt->is_number_unsigned()
                             ? static_cast<int64_t>(std::min<uint64_t>(typeIt->get<uint64_t>(), 1000))
                             : typeIt->get<int64_t>();
    if (isArray != IsArrayType(type))
        return Refuse(isArray ? "only the messages of channel 1 travel as an array" : "not an array");
    const bool toServer = type > 0 && type < 64;
    if ((direction == Direction::ToServer) != toServer)
        return Refuse("message type " + std::to_string(type) + " not accepted here");
    const TypeSpec* spec = FindSchema(type);
    if (!spec) return Refuse("unknown message type " + std::to_string(type));
    if (isArray) {
        Json fields;
        if (!ArrayToFields(root, type, fields)) return Refuse("wrong number of items");
        root = std::move(fields);
    } else {
        root.erase(typeIt);
    }
    size_t known = 0;
    for (const auto& field : spec->fields) {
        const auto it = root.find(field.key);
        if (it == root.end()) {
            if (field.optional) continue;
            return Refuse(std::string("missing field ") + field.key);
        }
        if (!Check(field, *it)) return Refuse(std::string("bad field ") + field.key);
        ++known;
    }
    if (known != root.size()) return Refuse("unknown field");
    return DecodeResult{Message{spec->type, std::move(root)}, {}};
}

std::vector<uint8_t> Encode(const Message& message) {
    if (IsArrayType(static_cast<int64_t>(message.type))) {
        try {
            return IsSyncType(static_cast<int64_t>(message.type)) ? EncodeSync(message) : EncodeFrameCall(message);
        } catch (const std::exception&) {
            return {};
        }
    }
    Json root = message.body.is_object() ? message.body : Json::object();
    root["t"] = static_cast<int>(message.type);
    std::vector<uint8_t> bytes;
    try {
        bytes = Json::to_msgpack(root);
    } catch (const std::exception&) {
        return {};
    }
    if (bytes.size() > kMaxDatagramBytes) return {};
    return bytes;
}

std::vector<uint8_t> SyncEventFromSync(std::string_view syncBytes, int sender) {
    return RelayedArray(syncBytes, kSyncArrayItems, MsgType::Sync, MsgType::SyncEvent, sender);
}

std::vector<uint8_t> FrameCallEventFromFrameCall(std::string_view callBytes, int sender) {
    return RelayedArray(callBytes, kFrameCallArrayItems, MsgType::FrameCall, MsgType::FrameCallEvent, sender);
}

int ChannelOf(MsgType type) {
    return IsArrayType(static_cast<int64_t>(type)) ? 1 : 0;
}

bool IsCleanUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x80 && cp < 0xA0) return false;  // C1 control characters
        i += extra + 1;
    }
    return true;
}

namespace {

// Characters that change how a text around them is shown without showing themselves: bidirectional embeddings,
// overrides and isolates, zero-width spaces and joiners, invisible operators, the byte-order mark, tag characters
// and the blank fillers that render as nothing. A name holding one can pass for another.
bool IsInvisibleFormat(uint32_t cp) {
    static constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
        {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFEFF, 0xFEFF},
        {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& [first, last] : kRanges) {
        if (cp >= first && cp <= last) return true;
    }
    return false;
}

// The length in bytes of the character at text[i] and its code point (the text is taken as well-formed).
std::pair<size_t, uint32_t> CodePointAt(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {std::min(text.size() - i, static_cast<size_t>(extra) + 1), cp};
}

}  // namespace

bool HasNoInvisibleFormat(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto [length, cp] = CodePointAt(text, i);
        if (IsInvisibleFormat(cp)) return false;
        i += length;
    }
    return true;
}

std::string WithoutInvisibleFormat(std::string_view text) {
    std::string kept;
    for (size_t i = 0; i < text.size();) {
        const auto [length, cp] = CodePointAt(text, i);
        if (!IsInvisibleFormat(cp)) kept.append(text.substr(i, length));
        i += length;
    }
    return kept;
}

bool IsShownName(std::string_view text) {
    return IsCleanUtf8(text) && HasNoInvisibleFormat(text);
}

bool IsTemplatePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxTemplatePathBytes) return false;
    size_t segment = 0;
    for (const char c : path) {
        if (c == '/') {
            if (segment == 0) return false;
            segment = 0;
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
        ++segment;
    }
    return segment > 0;
}

std::vector<Properties> SplitProperties(const Properties& properties, size_t budgetBytes) {
    std::vector<Properties> groups;
    Properties current;
    size_t used = 0;
    for (const auto& [key, value] : properties) {
        const size_t size = key.size() + 8 + PackedSize(ToJson(value));
        if (!current.empty() && used + size > budgetBytes) {
            groups.push_back(std::move(current));
            current.clear();
            used = 0;
        }
        current[key] = value;
        used += size;
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

size_t PackedSize(const nlohmann::json& value) {
    try {
        return Json::to_msgpack(value).size();
    } catch (const std::exception&) {
        return SIZE_MAX;
    }
}

}  // namespace rt::net
