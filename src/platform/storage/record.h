// Save-file records: a type name and an ordered list of named fields, in a small checked binary format.
//
// Layout (all integers little-endian):
//   "RFRC"  u16 version (1)  u16 type-name length, bytes  u16 field count
//   per field: u16 name length, bytes  u8 tag  value (tag 1: int32; tag 2: u32 length, bytes)
//   u32 CRC-32 of every byte before it
// New value kinds get new tags; a reader rejects tags it does not know.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

/// The value of one record field.
using RecordValue = std::variant<int32_t, std::string>;

/// One named field.
struct RecordField {
    std::string name;
    RecordValue value;

    friend bool operator==(const RecordField&, const RecordField&) = default;
};

/// A typed list of fields, in the order they were written.
struct Record {
    std::string typeName;
    std::vector<RecordField> fields;

    /// The int field of that name, if there is one.
    [[nodiscard]] std::optional<int32_t> GetInt(std::string_view name) const;
    /// The string field of that name, if there is one (a view into this record).
    [[nodiscard]] std::optional<std::string_view> GetString(std::string_view name) const;
    /// Sets an int field, replacing a field of the same name or appending a new one.
    void SetInt(std::string_view name, int32_t value);
    /// Sets a string field, replacing a field of the same name or appending a new one.
    void SetString(std::string_view name, std::string_view value);

    friend bool operator==(const Record&, const Record&) = default;
};

/// Limits that both the writer and the reader enforce.
struct RecordLimits {
    static constexpr size_t kMaxTypeNameBytes = 64;
    static constexpr size_t kMaxFieldNameBytes = 64;
    static constexpr size_t kMaxFields = 256;
    static constexpr size_t kMaxStringBytes = 256 * 1024;
    static constexpr size_t kMaxRecordBytes = 1024 * 1024;  ///< encoded size, bytes
};

/// The encoded bytes, or nothing (with *error) when the record breaks a limit or repeats a field name.
[[nodiscard]] std::optional<std::string> EncodeRecord(const Record& record, std::string* error = nullptr);
/// The record in the bytes, or nothing (with a one-line reason in *error). Pure: no I/O, no logging.
[[nodiscard]] std::optional<Record> DecodeRecord(std::string_view bytes, std::string* error = nullptr);

}  // namespace rt
