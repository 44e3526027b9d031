/*
 * Converts a Record to a compact byte string and back, and looks up or replaces its fields by
 * name. EncodeRecord validates while it appends through Writer, then adds a CRC of everything
 * written. DecodeRecord goes from the cheapest test to the most detailed: size, magic, version,
 * checksum, and then each length as Reader walks the body. Both directions reject empty or
 * repeated names and anything over RecordLimits, while the setters check nothing, so a bad record
 * is first noticed on encoding.
 */
#include "platform/storage/record.h"

#include "platform/storage/crc32.h"

#include <algorithm>
#include <set>

namespace rt {
namespace {

constexpr std::string_view kMagic = "RFRC";
constexpr uint16_t kVersion = 1;
constexpr uint8_t kTagInt32 = 1;
constexpr uint8_t kTagString = 2;
constexpr size_t kChecksumBytes = 4;
// Magic, version, type-name length, field count and checksum: the smallest possible file.
constexpr size_t kMinRecordBytes = kMagic.size() + 2 + 2 + 2 + kChecksumBytes;

// The error pointer may be null, for callers that only need to know that it failed.
void Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
}

class Writer {
public:
    void U8(uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void U16(uint16_t value) { Little(value, 2); }
    void U32(uint32_t value) { Little(value, 4); }
    void Raw(std::string_view data) { bytes.append(data); }
    // Moves the buffer out, so the writer is finished afterwards.
    std::string Take() { return std::move(bytes); }

private:
    // Emits the lowest byte first whatever the host's byte order: 0x0102 with count 2 becomes 02
    // 01.
    void Little(uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
    std::string bytes;
};

// Reads little-endian values; every read checks the bytes that remain first.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes(bytes) {}

    // Cannot wrap below zero, because position advances only after a read has been checked against
    // this value.
    [[nodiscard]] size_t Remaining() const { return bytes.size() - position; }
    bool U8(uint8_t* value) { return Little(value, 1); }
    bool U16(uint16_t* value) { return Little(value, 2); }
    bool U32(uint32_t* value) { return Little(value, 4); }
    // The result is a view into the input, not a copy. Comparing count with what remains, rather
    // than adding it to position, means a huge stored length cannot overflow the test. A failed
    // read moves nothing.
    bool Raw(size_t count, std::string_view* out) {
        if (Remaining() < count) return false;
        *out = bytes.substr(position, count);
        position += count;
        return true;
    }

private:
    template <typename T>
    bool Little(T* value, int count) {
        if (Remaining() < static_cast<size_t>(count)) return false;
        uint32_t result = 0;
        for (int i = 0; i < count; ++i) {
            // The step through unsigned char matters where char is signed: byte 0xFF would
            // otherwise widen to 0xFFFFFFFF and overwrite the higher bytes.
            result |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[position + i])) << (8 * i);
        }
        position += count;
        *value = static_cast<T>(result);
        return true;
    }

    std::string_view bytes;
    size_t position = 0;
};

// Returns the problem, so an empty result means the name is acceptable. The upper bound also keeps
// the length within the u16 it is written as.
std::optional<std::string> CheckName(std::string_view what, std::string_view name, size_t maximum) {
    if (name.empty() || name.size() > maximum) {
        return std::string(what) + " length " + std::to_string(name.size()) + " is outside 1.." +
               std::to_string(maximum);
    }
    return std::nullopt;
}

// A short, printable form of a name for error lines.
std::string Quoted(std::string_view name) {
    std::string out = "'";
    // Works per byte, so a two-byte UTF-8 character shows as two question marks.
    for (char ch : name.substr(0, 64))
        out.push_back(ch >= 0x20 && ch < 0x7F ? ch : '?');
    return out + "'";
}

// The search stops at the first field of that name. If it holds the other type, std::get_if gives
// null, so callers cannot tell a wrong type from a missing field.
template <typename T>
const T* FindValue(const std::vector<RecordField>& fields, std::string_view name) {
    for (const RecordField& field : fields) {
        if (field.name == name) return std::get_if<T>(&field.value);
    }
    return nullptr;
}

// A replaced field keeps its position but may change type, so the encoded order stays stable
// across updates.
void SetField(std::vector<RecordField>& fields, std::string_view name, RecordValue value) {
    for (RecordField& field : fields) {
        if (field.name == name) {
            field.value = std::move(value);
            return;
        }
    }
    fields.push_back({std::string(name), std::move(value)});
}

}  // namespace

std::optional<int32_t> Record::GetInt(std::string_view name) const {
    const int32_t* value = FindValue<int32_t>(fields, name);
    return value ? std::optional<int32_t>(*value) : std::nullopt;
}

// The view ends when this field is replaced, and may end when an added field makes the vector
// reallocate.
std::optional<std::string_view> Record::GetString(std::string_view name) const {
    const std::string* value = FindValue<std::string>(fields, name);
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

void Record::SetInt(std::string_view name, int32_t value) {
    SetField(fields, name, value);
}

void Record::SetString(std::string_view name, std::string_view value) {
    SetField(fields, name, std::string(value));
}

std::optional<std::string> EncodeRecord(const Record& record, std::string* error) {
    if (auto problem = CheckName("type name", record.typeName, RecordLimits::kMaxTypeNameBytes)) {
        Fail(error, *problem);
        return std::nullopt;
    }
    // Must precede the cast of the count to u16 below, which would silently drop higher bits.
    if (record.fields.size() > RecordLimits::kMaxFields) {
        Fail(error,
             std::to_string(record.fields.size()) + " fields is over " + std::to_string(RecordLimits::kMaxFields));
        return std::nullopt;
    }
    // As an example, type "A" with one int field "n" takes 4+2+2+1+2 bytes up to the field count,
    // 2+1+1+4 for the field and 4 for the checksum: 23 in all.
    Writer writer;
    writer.Raw(kMagic);
    writer.U16(kVersion);
    writer.U16(static_cast<uint16_t>(record.typeName.size()));
    writer.Raw(record.typeName);
    writer.U16(static_cast<uint16_t>(record.fields.size()));
    // Holds views into the record's own names, which do not change during encoding.
    std::set<std::string_view> names;
    for (const RecordField& field : record.fields) {
        if (auto problem = CheckName("field name", field.name, RecordLimits::kMaxFieldNameBytes)) {
            Fail(error, *problem);
            return std::nullopt;
        }
        if (!names.insert(field.name).second) {
            Fail(error, "duplicate field " + Quoted(field.name));
            return std::nullopt;
        }
        writer.U16(static_cast<uint16_t>(field.name.size()));
        writer.Raw(field.name);
        if (const auto* number = std::get_if<int32_t>(&field.value)) {
            writer.U8(kTagInt32);
            // The cast keeps the bit pattern, so -1 is written as FF FF FF FF and DecodeRecord
            // casts it back to -1.
            writer.U32(static_cast<uint32_t>(*number));
        } else {
            const auto& text = std::get<std::string>(field.value);
            if (text.size() > RecordLimits::kMaxStringBytes) {
                Fail(error, "string field " + Quoted(field.name) + " is over " +
                                std::to_string(RecordLimits::kMaxStringBytes) + " bytes");
                return std::nullopt;
            }
            writer.U8(kTagString);
            writer.U32(static_cast<uint32_t>(text.size()));
            writer.Raw(text);
        }
    }
    std::string bytes = writer.Take();
    const uint32_t checksum = Crc32(bytes);
    // The checksum is not appended yet, so its 4 bytes are added here. Fields that are fine one by
    // one can still fail: four strings of 256 KiB already fill the whole 1 MiB before any header.
    if (bytes.size() + kChecksumBytes > RecordLimits::kMaxRecordBytes) {
        Fail(error, "encoded record is over " + std::to_string(RecordLimits::kMaxRecordBytes) + " bytes");
        return std::nullopt;
    }
    Writer trailer;
    trailer.U32(checksum);
    bytes += trailer.Take();
    return bytes;
}

std::optional<Record> DecodeRecord(std::string_view bytes, std::string* error) {
    // Comes first, so that the checksum is never computed over oversized input.
    if (bytes.size() > RecordLimits::kMaxRecordBytes) {
        Fail(error, "size " + std::to_string(bytes.size()) + " is over " +
                        std::to_string(RecordLimits::kMaxRecordBytes) + " bytes");
        return std::nullopt;
    }
    // The minimum is 4+2+2+2+4 = 14 bytes. The subtractions that cut off the magic and checksum
    // below rely on it, as they would wrap on shorter input.
    if (bytes.size() < kMinRecordBytes) {
        Fail(error, "size " + std::to_string(bytes.size()) + " is too short for a record");
        return std::nullopt;
    }
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        Fail(error, "not a record file (wrong magic)");
        return std::nullopt;
    }
    // The magic and the version are checked before the checksum, so that a foreign file or one from a newer
    // build says so rather than "checksum mismatch".
    Reader reader(bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - kChecksumBytes));
    uint16_t version = 0;
    // The result needs no test: the minimum size leaves at least 6 bytes between magic and
    // checksum.
    reader.U16(&version);
    if (version != kVersion) {
        Fail(error, "unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    Reader trailer(bytes.substr(bytes.size() - kChecksumBytes));
    uint32_t stored = 0;
    trailer.U32(&stored);
    if (Crc32(bytes.substr(0, bytes.size() - kChecksumBytes)) != stored) {
        Fail(error, "checksum mismatch (damaged file)");
        return std::nullopt;
    }

    Record record;
    uint16_t typeLength = 0;
    std::string_view typeName;
    // A matching checksum does not prove that the lengths make sense, so each one is still checked
    // against its limit and the bytes left.
    if (!reader.U16(&typeLength) || typeLength == 0 || typeLength > RecordLimits::kMaxTypeNameBytes ||
        !reader.Raw(typeLength, &typeName)) {
        Fail(error, "type name length " + std::to_string(typeLength) + " is invalid");
        return std::nullopt;
    }
    record.typeName = typeName;
    uint16_t fieldCount = 0;
    if (!reader.U16(&fieldCount) || fieldCount > RecordLimits::kMaxFields) {
        Fail(error, "field count " + std::to_string(fieldCount) + " is invalid");
        return std::nullopt;
    }
    // The count is at most 256 by now, so the input cannot force a large allocation.
    record.fields.reserve(fieldCount);
    // These views point into the input bytes rather than into record.fields, so they stay valid as
    // fields are added.
    std::set<std::string_view> names;
    for (uint16_t index = 0; index < fieldCount; ++index) {
        const std::string where = "field " + std::to_string(index);
        uint16_t nameLength = 0;
        std::string_view name;
        if (!reader.U16(&nameLength) || nameLength == 0 || nameLength > RecordLimits::kMaxFieldNameBytes ||
            !reader.Raw(nameLength, &name)) {
            Fail(error, where + ": name length " + std::to_string(nameLength) + " is invalid");
            return std::nullopt;
        }
        if (!names.insert(name).second) {
            Fail(error, where + ": duplicate name " + Quoted(name));
            return std::nullopt;
        }
        uint8_t tag = 0;
        if (!reader.U8(&tag)) {
            Fail(error, where + " " + Quoted(name) + ": truncated before its type");
            return std::nullopt;
        }
        RecordValue value;
        if (tag == kTagInt32) {
            uint32_t raw = 0;
            if (!reader.U32(&raw)) {
                Fail(error, where + " " + Quoted(name) + ": truncated int32");
                return std::nullopt;
            }
            value = static_cast<int32_t>(raw);
        } else if (tag == kTagString) {
            uint32_t length = 0;
            std::string_view text;
            // If the length itself cannot be read it stays 0, and the message then reports length
            // 0.
            if (!reader.U32(&length) || length > RecordLimits::kMaxStringBytes || !reader.Raw(length, &text)) {
                Fail(error, where + " " + Quoted(name) + ": string length " + std::to_string(length) + " is invalid");
                return std::nullopt;
            }
            value = std::string(text);
        } else {
            Fail(error, where + " " + Quoted(name) + ": unknown type tag " + std::to_string(tag));
            return std::nullopt;
        }
        record.fields.push_back({std::string(name), std::move(value)});
    }
    // The fields must use up the body exactly; leftover bytes mean that the count and the content
    // disagree.
    if (reader.Remaining() != 0) {
        Fail(error, std::to_string(reader.Remaining()) + " trailing bytes after the last field");
        return std::nullopt;
    }
    return record;
}

}  // namespace rt
