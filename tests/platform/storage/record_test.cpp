// The record format: exact round trips, the byte layout, and rejection of every kind of malformed input.
#include "platform/storage/crc32.h"
#include "platform/storage/files.h"
#include "platform/storage/record.h"

#include "test_support.h"
#include <climits>
#include <gtest/gtest.h>

namespace rt {
namespace {

using test::ErrorLines;

// A record with both kinds of field and their awkward values: the int32 extremes, an empty string,
// and a string with a NUL and a 0xFF byte, whose length is given so that the NUL does not end it.
// The round trip, corruption and file tests share it, so it has to stay encodable.
Record SampleRecord() {
    Record record{"PlayerData", {}};
    record.SetInt("coins", 1250);
    record.SetInt("min", INT32_MIN);
    record.SetInt("max", INT32_MAX);
    record.SetString("name", "Ann");
    record.SetString("blob", std::string("\0\xFF\x01", 3));
    record.SetString("empty", "");
    return record;
}

// Little-endian pieces for building files by hand.
std::string U16(uint16_t v) {
    // Low byte first: 0x0102 becomes 02 01.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(uint32_t v) {
    // Low half first, so 0xFFFFFFFE becomes FE FF FF FF.
    return U16(static_cast<uint16_t>(v & 0xFFFF)) + U16(static_cast<uint16_t>(v >> 16));
}
std::string Name(const std::string& s) {
    // A two-byte length, then the bytes with no terminator. Nothing is checked, which lets the
    // tests build empty and overlong names.
    return U16(static_cast<uint16_t>(s.size())) + s;
}
// Appends the checksum, so that a test reaches the structural checks behind it.
std::string Sealed(const std::string& body) {
    // The checksum covers everything before it, magic and version included, and takes the last
    // four bytes.
    return body + U32(Crc32(body));
}
std::string Header(uint16_t fieldCount) {
    // The count is whatever the caller claims and may disagree with the fields that follow. The
    // magic fills bytes 0 to 3 and the version bytes 4 and 5, which is why the tests below splice
    // at offsets 4 and 6.
    return "RFRC" + U16(1) + Name("T") + U16(fieldCount);
}
std::string IntField(const std::string& name, uint32_t v) {
    // Tag 1 marks an int. The value is passed as unsigned, so a negative number is given as its
    // two's complement.
    return Name(name) + '\x01' + U32(v);
}

TEST(RecordTest, RoundTripIsExact) {
    const Record record = SampleRecord();
    const std::optional<std::string> bytes = EncodeRecord(record);
    ASSERT_TRUE(bytes);
    std::string error;
    const std::optional<Record> decoded = DecodeRecord(*bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, record);
    EXPECT_EQ(decoded->GetInt("min"), INT32_MIN);
    EXPECT_EQ(decoded->GetString("blob"), std::string_view("\0\xFF\x01", 3));
    // A field of the other kind reads as absent, just like a name that does not exist; nothing is
    // converted.
    EXPECT_EQ(decoded->GetInt("name"), std::nullopt);  // wrong kind
    EXPECT_EQ(decoded->GetString("coins"), std::nullopt);
    EXPECT_EQ(decoded->GetInt("absent"), std::nullopt);
    // Encoding the decoded record gives the same bytes, so field order and contents pass through
    // unchanged.
    EXPECT_EQ(EncodeRecord(*decoded), bytes);
}

// Files written today must stay readable: pin the layout byte for byte.
TEST(RecordTest, LayoutIsPinned) {
    Record record{"Hi", {}};
    record.SetInt("a", -2);
    record.SetString("s", "xy");
    // The -2 is stored as 0xFFFFFFFE. A string has tag 2 and a four-byte length, unlike names,
    // whose length takes two bytes.
    const std::string body = "RFRC" + U16(1) + Name("Hi") + U16(2) + Name("a") + '\x01' + U32(0xFFFFFFFE) + Name("s") +
                             '\x02' + U32(2) + "xy";
    EXPECT_EQ(EncodeRecord(record), Sealed(body));
    // The well-known check value of CRC-32. It pins the algorithm itself, since Sealed uses the
    // same function as the encoder and would follow it if it changed.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

TEST(RecordTest, SetReplacesAFieldInPlace) {
    Record record{"T", {}};
    record.SetInt("a", 1);
    record.SetInt("b", 2);
    record.SetString("a", "one");
    // The field "a" keeps its first position although both its value and its kind changed. The
    // order matters because it decides the encoded bytes.
    EXPECT_EQ(record.fields, (std::vector<RecordField>{{"a", std::string("one")}, {"b", 2}}));
}

TEST(RecordTest, EncodeRefusesRecordsItCouldNotReadBack) {
    struct Case {
        const char* what;
        Record record;
    };
    std::vector<RecordField> tooMany;
    // Runs up to and including the limit, giving one field too many.
    for (size_t i = 0; i <= RecordLimits::kMaxFields; ++i)
        tooMany.push_back({"f" + std::to_string(i), 0});
    // The field lists are filled directly: SetInt would replace the first "a" instead of adding
    // the duplicate this test needs.
    const std::vector<Case> cases = {
        {"empty type name", {"", {}}},
        {"long type name", {std::string(RecordLimits::kMaxTypeNameBytes + 1, 't'), {}}},
        {"empty field name", {"T", {{"", 1}}}},
        {"long field name", {"T", {{std::string(RecordLimits::kMaxFieldNameBytes + 1, 'f'), 1}}}},
        {"duplicate field", {"T", {{"a", 1}, {"a", 2}}}},
        {"too many fields", {"T", tooMany}},
        {"long string", {"T", {{"s", std::string(RecordLimits::kMaxStringBytes + 1, 's')}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(EncodeRecord(c.record, &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
    // The limits themselves are fine.
    Record largest{std::string(RecordLimits::kMaxTypeNameBytes, 't'), {}};
    // The index keeps the long names distinct; with equal names SetInt would overwrite one field
    // and the record would not reach the field limit.
    for (size_t i = 0; i < RecordLimits::kMaxFields; ++i)
        largest.SetInt(std::string(60, 'f') + std::to_string(i), 1);
    // Written straight into the field, so that its name and the field count stay as they are while
    // one value reaches the longest permitted string.
    largest.fields[0].value = std::string(RecordLimits::kMaxStringBytes, 's');
    const auto bytes = EncodeRecord(largest);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(DecodeRecord(*bytes), largest);
}

TEST(RecordTest, DecodeRejectsMalformedInput) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // a word the error must contain
    };
    // A valid body without its checksum, from which several cases are made by changing one part.
    const std::string ok = Header(1) + IntField("a", 1);
    // Most inputs are resealed after the damage, so the checksum matches and the intended check
    // has to object. The foreign file is not, yet must fail on its magic, so the magic is tested
    // before the checksum. Field numbers in errors start at 0: with a count of 2 and one field
    // present, the missing one is "field 1". The lengths are wrong in two ways, beyond the bytes
    // present (10 with "abc") and beyond the limit (65 for a name).
    const std::vector<Case> cases = {
        {"empty", "", "short"},
        {"wrong magic", Sealed("RFRX" + ok.substr(4)), "magic"},
        {"foreign file", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "magic"},
        {"version 0", Sealed("RFRC" + U16(0) + ok.substr(6)), "version"},
        {"version 2", Sealed("RFRC" + U16(2) + ok.substr(6)), "version"},
        {"bad checksum", ok + U32(Crc32(ok) ^ 1), "checksum"},
        {"empty type name", Sealed("RFRC" + U16(1) + Name("") + U16(0)), "type name"},
        {"long type name", Sealed("RFRC" + U16(1) + Name(std::string(65, 't')) + U16(0)), "type name"},
        {"type name past the end", Sealed("RFRC" + U16(1) + U16(40) + "T" + U16(0)), "type name"},
        {"field count over the limit", Sealed(Header(257)), "field count"},
        {"more fields than present", Sealed(Header(2) + IntField("a", 1)), "field 1"},
        {"missing field count", Sealed("RFRC" + U16(1) + Name("Type")), "field count"},
        {"empty field name", Sealed(Header(1) + IntField("", 1)), "name length"},
        {"long field name", Sealed(Header(1) + IntField(std::string(65, 'f'), 1)), "name length"},
        {"field name past the end", Sealed(Header(1) + U16(500) + "a"), "name length"},
        {"duplicate field", Sealed(Header(2) + IntField("a", 1) + IntField("a", 2)), "duplicate"},
        {"tag 0", Sealed(Header(1) + Name("a") + '\x00' + U32(1)), "tag 0"},
        {"tag 3", Sealed(Header(1) + Name("a") + '\x03' + U32(1)), "tag 3"},
        {"tag 255", Sealed(Header(1) + Name("a") + '\xFF' + U32(1)), "tag 255"},
        {"missing tag", Sealed(Header(1) + Name("a")), "truncated"},
        {"short int", Sealed(Header(1) + Name("a") + '\x01' + "\x01\x02"), "int32"},
        {"string past the end", Sealed(Header(1) + Name("s") + '\x02' + U32(10) + "abc"), "string length"},
        {"string over the limit", Sealed(Header(1) + Name("s") + '\x02' + U32(0xFFFFFFFF)), "string length"},
        {"trailing bytes", Sealed(ok + "x"), "trailing"},
        {"over the size limit", std::string(RecordLimits::kMaxRecordBytes + 1, 'R'), "over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(DecodeRecord(c.bytes, &error), std::nullopt);
        // Checks the reason too, since an input rejected by some other check would leave the
        // intended one untested.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(RecordTest, EveryTruncationAndEveryBitFlipIsRejected) {
    const std::string bytes = *EncodeRecord(SampleRecord());
    // Stops one short of the full size, as the whole record is valid.
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(DecodeRecord(bytes.substr(0, length)), std::nullopt) << "length " << length;
    }
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        std::string flipped = bytes;
        // Bit 13, for example, is bit 5 of byte 1 and is flipped with the mask 32. CRC-32 detects
        // every single-bit error, and a flip inside the stored checksum makes it disagree with the
        // intact body.
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_EQ(DecodeRecord(flipped), std::nullopt) << "bit " << bit;
    }
}

// The members build on each other in declaration order: files needs dir and log, and path needs
// files.
class RecordFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Log log{test::CaptureOnly()};
    Files files{dir.Path(), log};
    std::string path = files.DataPath() + "/player.data";
};

TEST_F(RecordFileTest, SaveThenLoad) {
    ASSERT_TRUE(files.SaveRecord(path, SampleRecord()));
    EXPECT_EQ(files.LoadRecord(path), SampleRecord());
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(RecordFileTest, MissingFileLoadsAsNothingWithoutAnError) {
    // A missing file is a normal state, such as before the first save, so it gives the same empty
    // result as a bad file but without an error line.
    EXPECT_EQ(files.LoadRecord(path), std::nullopt);
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(RecordFileTest, InvalidRecordSaveIsRefused) {
    EXPECT_FALSE(files.SaveRecord(path, Record{"", {}}));
    EXPECT_EQ(ErrorLines(log).size(), 1u);
    // The empty type name makes the record impossible to encode, and the refusal comes before
    // anything is created at the path.
    EXPECT_FALSE(files.Exists(path));
}

// A bad file loads as nothing with exactly one error line naming it, and is kept aside for inspection.
TEST_F(RecordFileTest, BadFilesLoadAsNothingWithOneErrorLineAndAreKept) {
    const std::string good = *EncodeRecord(SampleRecord());
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"short", good.substr(0, 9)},
        {"foreign", "{\"coins\": 3}"},
        {"bit flip", flipped},
        {"oversized", std::string(RecordLimits::kMaxRecordBytes + 10, 'R')},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Removes the file kept aside by the previous case, so that the listing below can expect
        // exactly one name.
        for (const std::string& name : test::ListDir(dir.Path()))
            std::filesystem::remove(dir.Path() / name);
        log.ClearCaptured();
        test::WriteFile(path, bytes);
        EXPECT_EQ(files.LoadRecord(path), std::nullopt);
        const std::vector<std::string> errors = ErrorLines(log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        const std::vector<std::string> names = test::ListDir(dir.Path());
        // One name in total also means that the bad file has left its own path: it was moved, not
        // copied.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("player.data.broken-")) << names[0];
        EXPECT_EQ(test::ReadText(dir.Path() / names[0]), bytes);
    }
}

}  // namespace
}  // namespace rt
