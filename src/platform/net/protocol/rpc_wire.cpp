/*
 * Reads and writes remote calls and channel-1 messages straight as MessagePack bytes, without
 * building a JSON tree. Reader walks the bytes, and ReadCallFields and ReadArrayView apply limits
 * like those of Decode on the way, while ReadLatestKey looks only at the leading items. A form
 * they do not handle gives an empty result, not an error text. For writing, the Put helpers pack a
 * call from its values, and RpcEventBytes copies arguments that are still packed. The name in an
 * RpcWire is a view into the received bytes, so those must outlive it.
 */
#include "platform/net/protocol/rpc_wire.h"

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"

#include <cmath>
#include <cstring>

namespace rt::net {

namespace {

/// A forward-only MessagePack reader over received bytes; every read checks the bytes left.
class Reader {
public:
    // Keeps a view, not a copy. The bytes must stay alive as long as the reader and the texts read
    // from it.
    explicit Reader(std::string_view bytes) : bytes(bytes) {}

    // Tested after the last field, so that bytes trailing a complete message make it fail.
    [[nodiscard]] bool AtEnd() const { return at == bytes.size(); }
    [[nodiscard]] size_t Offset() const { return at; }

    // The count is in key-value pairs, so a map of 5 is followed by ten items.
    bool Map(uint32_t& count) { return Header(0x80, 0xde, 0xdf, count); }
    bool Array(uint32_t& count) { return Header(0x90, 0xdc, 0xdd, count); }

    // A short text has its length in the low five bits of the tag: 0xa3 means three bytes follow.
    // Longer ones have a length of 1, 2 or 4 bytes after the tag. The result points into the
    // received bytes and is not checked as UTF-8. A tag that is no text leaves the position
    // unchanged.
    bool Text(std::string_view& out) {
        if (!Has(1)) return false;
        uint32_t size = 0;
        const uint8_t tag = Peek();
        if ((tag & 0xe0) == 0xa0) {
            size = tag & 0x1f;
            ++at;
        } else if (tag == 0xd9 || tag == 0xda || tag == 0xdb) {
            ++at;
            if (!Number(tag == 0xd9 ? 1 : tag == 0xda ? 2 : 4, size)) return false;
        } else {
            return false;
        }
        // The length comes from the sender and can claim up to 4 GiB; this test keeps substr and
        // the position within the bytes received.
        if (!Has(size)) return false;
        out = bytes.substr(at, size);
        at += size;
        return true;
    }

    /// An integer of any MessagePack width; false for anything else or beyond 64-bit signed.
    bool Int(int64_t& out) {
        if (!Has(1)) return false;
        const uint8_t tag = Peek();
        // One-byte integers are their own tag. The signed cast covers both ends: 0x05 gives 5 and
        // 0xff gives -1.
        if (tag <= 0x7f || tag >= 0xe0) {
            out = static_cast<int8_t>(tag);
            ++at;
            return true;
        }
        uint32_t width = 0;
        bool isSigned = false;
        switch (tag) {
            case 0xcc:
                width = 1;
                break;
            case 0xcd:
                width = 2;
                break;
            case 0xce:
                width = 4;
                break;
            case 0xcf:
                width = 8;
                break;
            case 0xd0:
                width = 1, isSigned = true;
                break;
            case 0xd1:
                width = 2, isSigned = true;
                break;
            case 0xd2:
                width = 4, isSigned = true;
                break;
            case 0xd3:
                width = 8, isSigned = true;
                break;
            default:
                return false;
        }
        ++at;
        uint64_t raw = 0;
        if (!Number(width, raw)) return false;
        if (!isSigned) {
            if (raw > static_cast<uint64_t>(INT64_MAX)) return false;
            out = static_cast<int64_t>(raw);
            return true;
        }
        const int shift = static_cast<int>(64 - 8 * width);  // sign-extend from the stored width
        // For int8 -100 the byte is 0x9c, so raw is 156. Shifting left by 56 puts its top bit at
        // the sign position, and shifting back copies the sign down. An int64 shifts by 0.
        out = static_cast<int64_t>(raw << shift) >> shift;
        return true;
    }

    /// A float32 or float64 at a tag seen to be one.
    bool Float(double& value) {
        // Peek does not test for an end, so the caller must have seen the tag 0xca or 0xcb before.
        const bool single = Peek() == 0xca;
        ++at;
        uint64_t raw = 0;
        if (!Number(single ? 4 : 8, raw)) return false;
        if (single) {
            float f = 0.0f;
            const auto bits = static_cast<uint32_t>(raw);
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&f, &bits, sizeof f);
            value = f;
        } else {
            std::memcpy(&value, &raw, sizeof value);
        }
        return true;
    }

    /// A number as `Decode` takes a coordinate: an integer or a finite float, within ±kMaxCoordinate.
    bool Coordinate() {
        if (!Has(1)) return false;
        const uint8_t tag = Peek();
        if (tag == 0xca || tag == 0xcb) {
            double value = 0.0;
            if (!Float(value)) return false;
            return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
        }
        int64_t n = 0;
        // Same bound as IsFiniteNumber in protocol.cpp. Only the verdict is returned, as callers
        // here check a coordinate without storing it.
        return Int(n) && std::fabs(static_cast<double>(n)) <= kMaxCoordinate;
    }

    bool Bool(bool& out) {
        // The single-byte tags 0xc2 and 0xc3 are false and true. Numbers such as 0 or 1 are not
        // taken as flags.
        if (!Has(1) || (Peek() != 0xc2 && Peek() != 0xc3)) return false;
        out = Peek() == 0xc3;
        ++at;
        return true;
    }

    /// One call argument as `Decode` accepts it: a flag, a 32-bit int, a finite float or a clean text; stored in
    /// `out` unless it is null.
    bool Value(NetValue* out) {
        if (!Has(1)) return false;
        const uint8_t tag = Peek();
        if (tag == 0xc2 || tag == 0xc3) {
            if (out) *out = tag == 0xc3;
            ++at;
            return true;
        }
        if (tag == 0xca || tag == 0xcb) {
            double value = 0.0;
            if (!Float(value)) return false;
            if (!std::isfinite(value)) return false;
            if (out) *out = value;
            return true;
        }
        if ((tag & 0xe0) == 0xa0 || tag == 0xd9 || tag == 0xda || tag == 0xdb) {
            std::string_view text;
            if (!Text(text) || text.size() > kMaxPropertyValueBytes || !IsCleanUtf8(text)) return false;
            if (out) *out = std::string(text);
            return true;
        }
        // Any tag left over goes to Int, which refuses nil, lists, maps and binary data. The range
        // test makes the cast to int below exact.
        int64_t n = 0;
        if (!Int(n) || n < INT32_MIN || n > INT32_MAX) return false;
        if (out) *out = static_cast<int>(n);
        return true;
    }

private:
    // The subtraction cannot wrap because the position never passes the end: it moves only over
    // bytes already tested for. Written as at + n, a huge n could overflow.
    [[nodiscard]] bool Has(size_t n) const { return bytes.size() - at >= n; }
    // Needs at least one byte left, so a Has(1) comes before it.
    [[nodiscard]] uint8_t Peek() const { return static_cast<uint8_t>(bytes[at]); }

    // Reads big-endian, as MessagePack stores numbers: 01 2c gives 300. The caller picks a T at
    // least as wide as the field, or the cast would drop the high bytes.
    template <class T>
    bool Number(uint32_t width, T& out) {
        if (!Has(width)) return false;
        uint64_t value = 0;
        for (uint32_t i = 0; i < width; ++i)
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        at += width;
        out = static_cast<T>(value);
        return true;
    }

    // Up to 15 entries the count sits in the tag's low four bits: 0x85 is a map of 5. The count is
    // only what the sender claims, so callers limit it before sizing anything by it.
    bool Header(uint8_t fixBase, uint8_t tag16, uint8_t tag32, uint32_t& count) {
        if (!Has(1)) return false;
        const uint8_t tag = Peek();
        if ((tag & 0xf0) == fixBase) {
            count = tag & 0x0f;
            ++at;
            return true;
        }
        if (tag != tag16 && tag != tag32) return false;
        ++at;
        return Number(tag == tag16 ? 2 : 4, count);
    }

    std::string_view bytes;
    size_t at = 0;
};

// Takes at most 255 bytes, since the longer form stores the length in one byte. PutString handles
// anything beyond that.
void PutText(std::vector<uint8_t>& out, std::string_view text) {
    // Names are at most 32 bytes; keys are short: a fixstr or str8 holds them.
    if (text.size() < 32) {
        out.push_back(static_cast<uint8_t>(0xa0 | text.size()));
    } else {
        out.push_back(0xd9);
        out.push_back(static_cast<uint8_t>(text.size()));
    }
    out.insert(out.end(), text.begin(), text.end());
}

// Writes the low `width` bytes, highest first: 300 in two bytes is 01 2c. For a negative number
// those are its two's complement bytes, so the width must be large enough to hold it.
void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Picks the shortest form: 5 is 05, 200 is cc c8, -1 is ff, -100 is d0 9c and -200 is d1 ff 38.
void PutInt(std::vector<uint8_t>& out, int64_t n) {
    if (n < 0) {
        // Negative values come only from call arguments (32-bit ints).
        if (n >= -32) {
            out.push_back(static_cast<uint8_t>(n));
        } else {
            const int width = n >= INT8_MIN ? 1 : n >= INT16_MIN ? 2 : 4;
            out.push_back(width == 1 ? 0xd0 : width == 2 ? 0xd1 : 0xd2);
            PutBigEndian(out, static_cast<uint64_t>(n), width);
        }
        return;
    }
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
        return;
    }
    // Four bytes is the widest form here, so a non-negative n must fit in 32 bits. The callers
    // pass ints and message types.
    const int width = n <= 0xff ? 1 : n <= 0xffff ? 2 : 4;
    out.push_back(width == 1 ? 0xcc : width == 2 ? 0xcd : 0xce);
    PutBigEndian(out, static_cast<uint64_t>(n), width);
}

// The length field grows with the text: 300 bytes start with da 01 2c, and above 65535 it takes
// four bytes.
void PutString(std::vector<uint8_t>& out, std::string_view text) {
    if (text.size() <= 0xff) return PutText(out, text);
    const bool wide = text.size() > 0xffff;
    out.push_back(wide ? 0xdb : 0xda);
    PutBigEndian(out, text.size(), wide ? 4 : 2);
    out.insert(out.end(), text.begin(), text.end());
}

void PutValue(std::vector<uint8_t>& out, const NetValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return out.push_back(*b ? 0xc3 : 0xc2);
    if (const int* i = std::get_if<int>(&value)) return PutInt(out, *i);
    if (const std::string* text = std::get_if<std::string>(&value)) return PutString(out, *text);
    const double d = std::get<double>(value);
    const auto f = static_cast<float>(d);
    // 0.5 survives the trip through float and takes 5 bytes; 0.1 does not and takes 9. NaN is
    // unequal to itself, so it goes out in the wide form.
    if (static_cast<double>(f) == d) {
        // As small as it goes without losing anything, as the general encoder packs it.
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        out.push_back(0xca);
        PutBigEndian(out, bits, 4);
    } else {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        out.push_back(0xcb);
        PutBigEndian(out, bits, 8);
    }
}

}  // namespace

namespace {

// The fields of a call message as read; `seen` has one bit per field (kField*).
struct CallFields {
    RpcWire call;
    int sender = 0;
    unsigned seen = 0;
};

// One bit per field, so a caller can test for all its required fields with one comparison and a
// repeated key shows up as a bit already set.
constexpr unsigned kFieldType = 1, kFieldView = 2, kFieldName = 4, kFieldArgs = 8, kFieldBuffered = 16,
                   kFieldSender = 32, kFieldEcho = 64, kFieldKeep = 128;

// Reads a call map of message type `type` (Rpc or RpcEvent); false on any other form or a value Decode refuses.
// The arguments are stored in `values` unless it is null.
bool ReadCallFields(std::string_view bytes, MsgType type, CallFields& fields, NetValues* values) {
    if (bytes.size() > kMaxDatagramBytes) return false;
    Reader reader(bytes);
    uint32_t count = 0;
    // Both message types have five required fields. An Rpc can add echo, keep and sender, which
    // makes eight at most.
    if (!reader.Map(count) || count < 5 || count > 8) return false;
    // Keys may come in any order, so whether the required ones are all there is left to the
    // caller, who looks at `seen`.
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view key;
        if (!reader.Text(key)) return false;
        int64_t n = 0;
        unsigned bit = 0;
        if (key == "t") {
            bit = kFieldType;
            if (!reader.Int(n) || n != static_cast<int64_t>(type)) return false;
        } else if (key == "view") {
            bit = kFieldView;
            if (!reader.Int(n) || n < 1 || n > kMaxViewId) return false;
            fields.call.view = static_cast<int>(n);
        } else if (key == "name") {
            bit = kFieldName;
            std::string_view& name = fields.call.name;
            if (!reader.Text(name) || name.empty() || name.size() > kMaxRpcNameBytes || !IsCleanUtf8(name))
                return false;
        } else if (key == "args") {
            bit = kFieldArgs;
            // Taken before the array header is read, so the slice kept in args is a complete
            // MessagePack array that RpcEventBytes can insert unchanged.
            const size_t start = reader.Offset();
            uint32_t items = 0;
            if (!reader.Array(items) || items > kMaxValuesPerList) return false;
            // Sized once, before the loop, so the address handed to Value stays valid. The limit
            // just tested bounds the memory a claimed count can ask for.
            if (values) values->resize(items);
            for (uint32_t k = 0; k < items; ++k) {
                if (!reader.Value(values ? &(*values)[k] : nullptr)) return false;
            }
            // The limit counts the arguments packed as small as they go; what arrived is never smaller.
            fields.call.args = bytes.substr(start, reader.Offset() - start);
            if (fields.call.args.size() > kMaxRpcArgsBytes) return false;
        } else if (key == "buffered" && type == MsgType::Rpc) {
            // In an RpcEvent this key, like echo and keep, matches no branch and ends in the
            // refusal below.
            bit = kFieldBuffered;
            if (!reader.Bool(fields.call.buffered)) return false;
        } else if (key == "echo" && type == MsgType::Rpc) {
            bit = kFieldEcho;
            if (!reader.Bool(fields.call.echo)) return false;
        } else if (key == "keep" && type == MsgType::Rpc) {
            bit = kFieldKeep;
            if (!reader.Int(n) || n < 1 || n > kMaxKeepSeconds) return false;
            fields.call.keepSeconds = static_cast<int>(n);
        } else if (key == "sender") {
            bit = kFieldSender;  // from a client: accepted and ignored, the server stamps the sender
            if (!reader.Int(n) || n < 0 || n > kMaxActorNumber) return false;
            fields.sender = static_cast<int>(n);
        } else {
            return false;
        }
        if (fields.seen & bit) return false;  // a repeated key: left to the general decoder
        fields.seen |= bit;
    }
    return reader.AtEnd();
}

// Calls carried with a state, checked as IsCarriedList checks them: empty, or a first number, then names (1–32
// bytes of clean UTF-8) each followed by one or more ages (0–kMaxCarriedAge), at most kMaxCarriedItems items.
bool ReadCarried(Reader& reader) {
    uint32_t count = 0;
    if (!reader.Array(count) || count > kMaxCarriedItems) return false;
    if (count == 0) return true;
    int64_t n = 0;
    // The shortest list that is not empty has three items: the number, one name and one age.
    if (count < 3 || !reader.Int(n) || n < 0 || n >= kCarriedNumberWrap) return false;
    // Set while a name still waits for its first age. [12, "Fire", 0, 3, "Jump", 1] passes; two
    // names in a row, or a name at the end, do not.
    bool afterName = false;
    for (uint32_t i = 1; i < count; ++i) {
        std::string_view name;
        if (reader.Text(name)) {
            if (afterName || name.empty() || name.size() > kMaxRpcNameBytes || !IsCleanUtf8(name)) return false;
            afterName = true;
            continue;
        }
        // The item after the number must be a name, so every age belongs to one.
        if (i == 1 || !reader.Int(n) || n < 0 || n > kMaxCarriedAge) return false;
        afterName = false;
    }
    return !afterName;
}

}  // namespace

std::optional<RpcWire> ReadRpc(std::string_view bytes) {
    CallFields fields;
    // The other fields of an Rpc may be absent, so only these bits are tested. The arguments are
    // checked but not unpacked: the null pointer tells ReadCallFields not to store them.
    constexpr unsigned kRequired = kFieldType | kFieldView | kFieldName | kFieldArgs | kFieldBuffered;
    if (!ReadCallFields(bytes, MsgType::Rpc, fields, nullptr) || (fields.seen & kRequired) != kRequired)
        return std::nullopt;
    return fields.call;
}

// Checks the whole message as it goes and returns only its view id. Nothing comes back for a bad
// message, nor for a type whose table entry has no view field.
std::optional<int> ReadArrayView(std::string_view bytes, MsgType type) {
    const MessageSpec* spec = FindMessage(static_cast<int64_t>(type));
    if (!spec || spec->channel != 1 || bytes.size() > kMaxDatagramBytes) return std::nullopt;
    // Counts as ArrayItems does in protocol.cpp; the two must agree. The limit of 14 below leaves
    // the relay room for the sender, as 0x9e can still become 0x9f.
    size_t items = 1;
    for (const FieldSpec& f : spec->fields)
        items += f.kind == FieldKind::Vec2 || f.kind == FieldKind::Steps2 ? 2 : 1;
    // A fixed array of exactly the items, as the relay appends the sender to it.
    if (items > 14 || bytes.empty() || static_cast<uint8_t>(bytes[0]) != (0x90 | items)) return std::nullopt;
    Reader reader(bytes);
    uint32_t count = 0;
    int64_t n = 0;
    if (!reader.Array(count) || !reader.Int(n) || n != static_cast<int64_t>(type)) return std::nullopt;
    std::optional<int> view;
    // The array has no keys, so the fields are read strictly in the table's order, each starting
    // where the one before ended.
    for (const FieldSpec& f : spec->fields) {
        bool ok = false;
        std::string_view text;
        switch (f.kind) {
            case FieldKind::Int:
                ok = reader.Int(n) && n >= f.min && n <= f.max;
                if (ok && std::string_view(f.key) == field::view.key) view = static_cast<int>(n);
                break;
            case FieldKind::Double:
                ok = reader.Coordinate();
                break;
            case FieldKind::Vec2:
                ok = reader.Coordinate() && reader.Coordinate();
                break;
            case FieldKind::Steps2:
                ok = reader.Int(n) && n >= f.min && n <= f.max && reader.Int(n) && n >= f.min && n <= f.max;
                break;
            case FieldKind::Carried:
                ok = ReadCarried(reader);
                break;
            case FieldKind::Name:
                ok = reader.Text(text) && !text.empty() && text.size() <= static_cast<size_t>(f.max) &&
                     IsCleanUtf8(text);
                break;
            case FieldKind::Values: {
                const size_t start = reader.Offset();
                uint32_t values = 0;
                ok = reader.Array(values) && values <= kMaxValuesPerList;
                // The loop stops at the first bad value, because the position after a failed read
                // cannot be relied on.
                for (uint32_t k = 0; ok && k < values; ++k)
                    ok = reader.Value(nullptr);
                // Packed as small as it goes it is never larger than what arrived.
                ok = ok && reader.Offset() - start <= static_cast<size_t>(f.max);
                break;
            }
            default:
                return std::nullopt;  // a kind only the general decoder reads
        }
        if (!ok) return std::nullopt;
    }
    if (!reader.AtEnd()) return std::nullopt;
    return view;
}

// Reads only as far as the key needs. Ranges, remaining fields and trailing bytes are not looked
// at, so a key says nothing about whether the message is valid. The name is a view into `bytes`.
std::optional<LatestKey> ReadLatestKey(std::string_view bytes) {
    Reader reader(bytes);
    uint32_t count = 0;
    int64_t type = 0;
    if (!reader.Array(count) || count < 2 || !reader.Int(type)) return std::nullopt;
    const MessageSpec* spec = FindMessage(type);
    // The view is read as the item right after the type, which holds only if the table lists it
    // first.
    if (!spec || spec->channel != 1 || spec->fields.empty() || std::string_view(spec->fields[0].key) != field::view.key)
        return std::nullopt;
    LatestKey key{spec->type, 0, {}};
    if (!reader.Int(key.view)) return std::nullopt;
    // With a name as second field, two calls on one view get different keys when their names
    // differ. Without one the name stays empty and type and view alone form the key.
    const bool call = spec->fields.size() > 1 && std::string_view(spec->fields[1].key) == field::name.key;
    if (call && (count < 3 || !reader.Text(key.name))) return std::nullopt;
    return key;
}

std::optional<RpcEventWire> ReadRpcEvent(std::string_view bytes) {
    CallFields fields;
    NetValues values;
    constexpr unsigned kRequired = kFieldType | kFieldView | kFieldName | kFieldArgs | kFieldSender;
    // Compared for equality, not masked as in ReadRpc: an event has these five fields and no
    // others. The name is copied and the values are moved, so the result does not depend on
    // `bytes`.
    if (!ReadCallFields(bytes, MsgType::RpcEvent, fields, &values) || fields.seen != kRequired) return std::nullopt;
    return RpcEventWire{fields.call.view, std::string(fields.call.name), std::move(values), fields.sender};
}

// The map header must state the number of pairs that follow: 0x85 for five, 0x87 with both echo
// and keepSeconds. Its conditions have to match those of the optional fields below, or the reader
// loses its place.
std::vector<uint8_t> RpcBytes(int view, std::string_view name, const NetValues& args, bool buffered, bool echo,
                              int keepSeconds) {
    std::vector<uint8_t> out;
    out.reserve(64 + name.size() + 9 * args.size());
    // A map of t, view, name, args, buffered and, when asked for, echo and keep.
    out.push_back(static_cast<uint8_t>(0x85 + (echo ? 1 : 0) + (keepSeconds > 0 ? 1 : 0)));
    PutText(out, "t");
    PutInt(out, static_cast<int64_t>(MsgType::Rpc));
    PutText(out, "view");
    PutInt(out, view);
    PutText(out, "name");
    PutString(out, name);
    PutText(out, "args");
    // A fixed array header holds up to 15 items. The longer one has a 16-bit count, so the list
    // must stay below 65536 values.
    if (args.size() < 16) {
        out.push_back(static_cast<uint8_t>(0x90 | args.size()));
    } else {
        out.push_back(0xdc);
        PutBigEndian(out, args.size(), 2);
    }
    for (const NetValue& value : args)
        PutValue(out, value);
    PutText(out, "buffered");
    out.push_back(buffered ? 0xc3 : 0xc2);
    if (echo) {
        // Absent means false: a call without echo stays as it was before the field existed.
        PutText(out, "echo");
        out.push_back(0xc3);
    }
    // Zero or less means no keep field, in line with ReadCallFields, which accepts values from 1
    // up.
    if (keepSeconds > 0) {
        PutText(out, "keep");
        PutInt(out, keepSeconds);
    }
    // Only the total size is tested here. The limits on the name and the arguments are applied by
    // the reading side.
    if (out.size() > kMaxDatagramBytes) return {};
    return out;
}

// Buffered, echo and keep concern the request and are left out of the event. The sender is the
// argument given here, not one the client may have sent. PutText is enough for the name because
// ReadRpc limits its length.
std::vector<uint8_t> RpcEventBytes(const RpcWire& call, int sender) {
    std::vector<uint8_t> out;
    out.reserve(48 + call.name.size() + call.args.size());
    out.push_back(0x85);  // a map of five: t, view, name, args, sender
    PutText(out, "t");
    PutInt(out, static_cast<int64_t>(MsgType::RpcEvent));
    PutText(out, "view");
    PutInt(out, call.view);
    PutText(out, "name");
    PutText(out, call.name);
    PutText(out, "args");
    // Inserted as received, so it must be one complete packed array. An empty slice would leave
    // the key without a value.
    out.insert(out.end(), call.args.begin(), call.args.end());
    PutText(out, "sender");
    PutInt(out, sender);
    return out;
}

}  // namespace rt::net
