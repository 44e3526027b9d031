/*
 * Turns received packets into checked messages and messages back into MessagePack. Decode parses
 * the bytes, finds the type's entry in the message table, spreads a channel-1 array over named
 * fields and runs Check on each field present, so an accepted body holds the table's fields and
 * nothing else. Encode goes the other way without running Check and reports failure as an empty
 * vector. The two relay functions go round both and patch received bytes, so they expect bytes
 * that have already been accepted. The text helpers further down serve these checks and other
 * callers alike.
 */
#include "platform/net/protocol/protocol.h"

#include "platform/net/protocol/carried_calls.h"
#include "platform/net/protocol/unique_keys.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rt::net {
namespace {

using Json = nlohmann::json;

using field::kIntMax;
using field::kIntMin;

bool IsFiniteNumber(const Json& j) {
    if (j.is_number_integer()) {
        // Integers travel as numbers too (a whole coordinate); only the magnitude matters.
        const double d =
            j.is_number_unsigned() ? static_cast<double>(j.get<uint64_t>()) : static_cast<double>(j.get<int64_t>());
        return std::fabs(d) <= kMaxCoordinate;
    }
    // Booleans, texts and containers end here. A MessagePack float can carry NaN or infinity,
    // which isfinite refuses below.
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

// Differs from IsText only in refusing an empty text. The limit counts bytes, not characters: "é"
// uses two of them.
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

// Needs a JSON string, because get_ref throws on another type. Check meets this by calling it
// after IsText or IsName has passed.
bool IsShownText(const Json& j) {
    return HasNoInvisibleFormat(j.get_ref<const std::string&>());
}

// Accepts exactly what a NetValue can hold. An integer beyond the int range is refused, not turned
// into a double.
bool IsValue(const Json& j) {
    if (j.is_boolean()) return true;
    if (j.is_number_integer()) {
        // Compared as unsigned, since a cast to int64_t could wrap: 2^64-1 would read as -1 and
        // pass the range test.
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

// The packed size is measured last because it encodes the whole list again. When that encoding
// fails, PackedSize returns SIZE_MAX, which counts as too large.
bool IsValues(const Json& j, size_t maxPacked) {
    if (!j.is_array() || j.size() > kMaxValuesPerList) return false;
    for (const auto& item : j) {
        if (!IsValue(item)) return false;
    }
    return PackedSize(j) <= maxPacked;
}

// The test max >= 0 guards the cast next to it: a max of -1 would become 2^64-1 and let every
// unsigned value through.
bool IsInt(const Json& j, int64_t min, int64_t max) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        const auto n = j.get<uint64_t>();
        return max >= 0 && n <= static_cast<uint64_t>(max) && static_cast<int64_t>(n) >= min;
    }
    const auto n = j.get<int64_t>();
    return n >= min && n <= max;
}

// Declared ahead because the two call each other: a Rooms field leads Check to IsRooms, which runs
// Check on every listing field.
bool Check(const FieldSpec& spec, const Json& j);

bool IsIntList(const Json& j, size_t count, int64_t min, int64_t max) {
    if (!j.is_array() || j.size() != count) return false;
    for (const auto& item : j) {
        if (!IsInt(item, min, max)) return false;
    }
    return true;
}

// A room listing holds exactly the listing fields.
bool IsRooms(const Json& j) {
    if (!j.is_array() || j.size() > kMaxRoomsPerListMessage) return false;
    for (const auto& r : j) {
        // Object keys are unique, so an equal size plus every listed key being found leaves no
        // room for an extra one. The optional flag is not looked at: a listing must hold all its
        // fields.
        if (!r.is_object() || r.size() != std::size(kRoomListingFields)) return false;
        for (const FieldSpec& item : kRoomListingFields) {
            const auto it = r.find(item.key);
            if (it == r.end() || !Check(item, *it)) return false;
        }
    }
    return true;
}

// What min and max mean depends on the kind: a value range for Int and Steps2, a byte limit for
// texts and names, a packed size for Values. Double and the vectors ignore them and use
// kMaxCoordinate.
bool Check(const FieldSpec& spec, const Json& j) {
    switch (spec.kind) {
        case FieldKind::Int:
            return IsInt(j, spec.min, spec.max);
        case FieldKind::Double:
            return IsFiniteNumber(j);
        case FieldKind::Bool:
            return j.is_boolean();
        case FieldKind::Text:
            return IsText(j, static_cast<size_t>(spec.max));
        case FieldKind::Name:
            return IsName(j, static_cast<size_t>(spec.max));
        case FieldKind::ShownText:
            return IsText(j, static_cast<size_t>(spec.max)) && IsShownText(j);
        case FieldKind::ShownName:
            return IsName(j, static_cast<size_t>(spec.max)) && IsShownText(j);
        case FieldKind::Path:
            return j.is_string() && IsTemplatePath(j.get_ref<const std::string&>());
        case FieldKind::Props:
            return IsProps(j);
        case FieldKind::Values:
            return IsValues(j, static_cast<size_t>(spec.max));
        case FieldKind::Vec2:
            return IsNumberList(j, 2);
        case FieldKind::Vec3:
            return IsNumberList(j, 3);
        case FieldKind::Steps2:
            return IsIntList(j, 2, spec.min, spec.max);
        case FieldKind::Carried:
            return IsCarriedList(j);
        case FieldKind::Rooms:
            return IsRooms(j);
    }
    // A kind without a case above is refused, so a newly added kind fails to decode until it gets
    // one.
    return false;
}

DecodeResult Refuse(std::string why) {
    return DecodeResult{std::nullopt, std::move(why)};
}

// An unknown type counts as a map type. Decode therefore refuses it in an array for its form, and
// in a map at a later step.
bool IsArrayType(int64_t type) {
    const MessageSpec* spec = FindMessage(type);
    return spec && spec->channel == 1;
}

// The items a field takes in a channel-1 array.
size_t ItemsOf(const FieldSpec& spec) {
    // Other kinds take one item, even lists: those stay nested as a single element.
    return spec.kind == FieldKind::Vec2 || spec.kind == FieldKind::Steps2 ? 2 : 1;
}

// Optional fields count too, since an array has no keys to show which one is absent. An Int, a
// Vec2 and a Double give 1 + 1 + 2 + 1 = 5 items.
size_t ArrayItems(const MessageSpec& spec) {
    size_t items = 1;  // the type
    for (const FieldSpec& f : spec.fields)
        items += ItemsOf(f);
    return items;
}

// Spreads an array over the named fields the table checks, in the table's order; false when its length is wrong.
bool ArrayToFields(const Json& items, const MessageSpec& spec, Json& body) {
    // The exact length keeps items[i] and items[i + 1] below within the array.
    if (items.size() != ArrayItems(spec)) return false;
    body = Json::object();
    size_t i = 1;
    for (const FieldSpec& f : spec.fields) {
        if (ItemsOf(f) == 2) {
            // Joins two neighbours into one list, the shape Check expects: for an Int and a Vec2,
            // [type, 7, 1.5, 2.0] gives 7 and [1.5, 2.0].
            body[f.key] = {items[i], items[i + 1]};
        } else {
            body[f.key] = items[i];
        }
        i += ItemsOf(f);
    }
    return true;
}

float AsFloat(const Json& j) {
    return j.is_number() ? j.get<float>() : 0.0f;
}

// The array form of a channel-1 message. Vectors go as float32 (exact for the client's float vectors); other numbers
// keep their precision (a state's time is a double).
std::vector<uint8_t> EncodeArray(const Message& message, const MessageSpec& spec) {
    const Json& b = message.body;
    Json items = Json::array({static_cast<int>(message.type)});
    // Position stands for the name here, so a missing field is filled with a zero or an empty
    // value. Skipping it would shift the later fields, and ArrayToFields would refuse the length.
    for (const FieldSpec& f : spec.fields) {
        const auto it = b.find(f.key);
        const bool present = it != b.end();
        switch (f.kind) {
            case FieldKind::Vec2:
                for (size_t k = 0; k < 2; ++k)
                    items.push_back(present && it->is_array() && it->size() > k ? AsFloat((*it)[k]) : 0.0f);
                break;
            case FieldKind::Steps2:
                for (size_t k = 0; k < 2; ++k)
                    items.push_back(present && it->is_array() && it->size() > k ? (*it)[k].get<int64_t>() : int64_t{0});
                break;
            case FieldKind::Int:
                items.push_back(present ? it->get<int64_t>() : int64_t{0});
                break;
            case FieldKind::Double:
                items.push_back(present ? it->get<double>() : 0.0);
                break;
            case FieldKind::Values:
            case FieldKind::Carried:
                items.push_back(present ? *it : Json::array());
                break;
            default:
                items.push_back(present ? *it : Json(std::string()));
                break;
        }
    }
    std::vector<uint8_t> bytes = Json::to_msgpack(items);
    if (bytes.size() > kMaxDatagramBytes) return {};
    return bytes;
}

// The relayed form of a request array decoded from `bytes`: one more item (the sender) and the event's type; empty
// unless the bytes start with a fixed array header of `items` and the request's type as a positive fixint.
std::vector<uint8_t> RelayedArray(std::string_view bytes, size_t items, MsgType request, MsgType event, int sender) {
    // With 6 items the header is 0x96 and the relayed one 0x97. This works up to 14 items: 0x9f +
    // 1 would be 0xa0, which MessagePack reads as a text. The event must have the request's layout
    // with the sender last.
    const auto header = static_cast<uint8_t>(0x90 | items);
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != header ||
        static_cast<uint8_t>(bytes[1]) != static_cast<uint8_t>(request))
        return {};
    std::vector<uint8_t> out;
    // A packed 32-bit sender takes at most five bytes, a tag and four more, so the vector does not
    // grow again.
    out.reserve(bytes.size() + 5);
    out.push_back(static_cast<uint8_t>(header + 1));
    out.push_back(static_cast<uint8_t>(event));
    out.insert(out.end(), bytes.begin() + 2, bytes.end());
    const std::vector<uint8_t> packedSender = Json::to_msgpack(Json(sender));
    out.insert(out.end(), packedSender.begin(), packedSender.end());
    return out;
}

}  // namespace

// Each step relies on the ones before it: size, parsing, shape, type number, form, direction,
// table entry, fields. The first failure returns its reason and no message.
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
    // Capped before the cast, as 2^64-1 would otherwise turn into -1. Any larger number is handled
    // and reported as 1000.
    const int64_t type = typeIt->is_number_unsigned()
                             ? static_cast<int64_t>(std::min<uint64_t>(typeIt->get<uint64_t>(), 1000))
                             : typeIt->get<int64_t>();
    if (isArray != IsArrayType(type))
        return Refuse(isArray ? "only the messages of channel 1 travel as an array" : "not an array");
    // Types 1 to 63 go to the server. Zero, negative numbers and those from 64 up count as going
    // to the client and still need a table entry below.
    const bool toServer = type > 0 && type < 64;
    if ((direction == Direction::ToServer) != toServer)
        return Refuse("message type " + std::to_string(type) + " not accepted here");
    const MessageSpec* spec = FindMessage(type);
    if (!spec) return Refuse("unknown message type " + std::to_string(type));
    if (isArray) {
        Json fields;
        if (!ArrayToFields(root, *spec, fields)) return Refuse("wrong number of items");
        root = std::move(fields);
    } else {
        // The type must leave the map, or the count at the end would take it for an unknown field.
        // From here on typeIt is invalid in both branches.
        root.erase(typeIt);
    }
    // Counts matches instead of looking up every received key. Keys are unique, so a body of 5
    // entries with 4 matches holds an unknown one; absent optional fields are not counted.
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
    if (const MessageSpec* spec = FindMessage(static_cast<int64_t>(message.type)); spec && spec->channel == 1) {
        // EncodeArray reads numbers with get, which throws when the body holds, say, a text in an
        // Int field. The caller sees that as an empty result, the same as for a message that is
        // too large.
        try {
            return EncodeArray(message, *spec);
        } catch (const std::exception&) {
            return {};
        }
    }
    // Works on a copy because the type is added to it. A body that is not an object is sent as an
    // empty one, and a "t" already in it is overwritten.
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

// The item count is worked out once, on the first call, from the table entry for Sync, which has
// to exist.
std::vector<uint8_t> SyncEventFromSync(std::string_view syncBytes, int sender) {
    static const size_t items = ArrayItems(*FindMessage(static_cast<int64_t>(MsgType::Sync)));
    return RelayedArray(syncBytes, items, MsgType::Sync, MsgType::SyncEvent, sender);
}

std::vector<uint8_t> FrameCallEventFromFrameCall(std::string_view callBytes, int sender) {
    static const size_t items = ArrayItems(*FindMessage(static_cast<int64_t>(MsgType::FrameCall)));
    return RelayedArray(callBytes, items, MsgType::FrameCall, MsgType::FrameCallEvent, sender);
}

// Decodes each character to its code point and checks that. E2 82 AC has two extra bytes: the
// value goes 0x02, 0x82, 0x20AC, the euro sign. Tab and line breaks are refused as control
// characters; an empty text passes.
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
            // A continuation byte without a lead byte, or a byte from 0xF8 up, which starts no
            // UTF-8 character.
            return false;
        }
        // The index of the character's last byte must lie inside the text, or a character cut off
        // at the end would be read past it.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a code point written with more bytes than it needs: C0 AF would decode to 0x2F,
        // a slash. Surrogates and values above 0x10FFFF are no characters either.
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
    // The bound on i + k keeps a cut-off character from being read past the end. The returned
    // length is cut to the bytes left but is at least 1, so the loops that add it come to an end.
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

// Drops whole characters, never single bytes: "a", U+200B, "b" is five bytes and gives "ab". A
// text made only of such characters comes back empty.
std::string WithoutInvisibleFormat(std::string_view text) {
    std::string kept;
    for (size_t i = 0; i < text.size();) {
        const auto [length, cp] = CodePointAt(text, i);
        if (!IsInvisibleFormat(cp)) kept.append(text.substr(i, length));
        i += length;
    }
    return kept;
}

// The UTF-8 check goes first because CodePointAt takes the text as well-formed. An empty text
// passes.
bool IsShownName(std::string_view text) {
    return IsCleanUtf8(text) && HasNoInvisibleFormat(text);
}

bool IsTemplatePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxTemplatePathBytes) return false;
    // Length of the current segment. Zero at a slash means a leading or doubled slash, zero at the
    // end a trailing one: "a//b" and "a/" both fail.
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
        // The 8 covers the key's own MessagePack header, five bytes at most, with some to spare.
        const size_t size = key.size() + 8 + PackedSize(ToJson(value));
        // With a budget of 100, sizes 60, 30 and 20 give two groups, as 90 + 20 is too much. The
        // empty test stops an oversized entry from leaving an empty group before it; it gets a
        // group of its own.
        if (!current.empty() && used + size > budgetBytes) {
            groups.push_back(std::move(current));
            // A moved-from map has unspecified contents, so it is emptied before reuse.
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
