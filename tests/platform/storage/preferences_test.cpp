// The preference store's API: kinds and defaults, persistence, skipped writes, refused input, failed writes.
#include "platform/storage/preferences.h"

#include "test_support.h"
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace rt {
namespace {

using test::ErrorLines;

// The store's path lies in a "data" subdirectory that the fixture does not create itself, so
// opening a store here also covers making the parent directory. The log only captures, which lets
// the tests count error lines exactly. The member order matters: file is built from dir.
class PreferencesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Log log{test::CaptureOnly()};
    std::filesystem::path file = dir.Path() / "data" / Preferences::kFileName;
};

TEST_F(PreferencesTest, ReadsGiveDefaultsForMissingKeysAndForTheOtherKind) {
    Preferences prefs(file, log);
    EXPECT_EQ(prefs.GetInt("volume", 5), 5);
    EXPECT_EQ(prefs.GetString("volume", "none"), "none");
    EXPECT_FALSE(prefs.HasKey("volume"));

    ASSERT_TRUE(prefs.SetInt("volume", 7));
    ASSERT_TRUE(prefs.SetString("name", "Ann"));
    EXPECT_EQ(prefs.GetInt("volume", 5), 7);
    EXPECT_EQ(prefs.GetString("volume", "none"), "none");
    // A value of the other kind is not converted; the caller's default comes back, as for a
    // missing key, and the final check shows that such reads log no error.
    EXPECT_EQ(prefs.GetInt("name", -1), -1);
    EXPECT_EQ(prefs.GetString("name", ""), "Ann");

    // A key changes kind when written with the other kind.
    ASSERT_TRUE(prefs.SetString("volume", "loud"));
    EXPECT_EQ(prefs.GetInt("volume", 5), 5);
    EXPECT_EQ(prefs.GetString("volume", ""), "loud");
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(PreferencesTest, ReopenReadsBackEveryValueExactly) {
    // Exactly at the limit, as is longKey below; one byte more is refused in a later test.
    const std::string big(Preferences::kMaxStringBytes, 'x');
    // The explicit length keeps the bytes after the NUL, which would otherwise end the literal at
    // "a".
    const std::string withNul("a\0b", 3);
    const std::string longKey(Preferences::kMaxKeyBytes, 'k');
    {
        Preferences prefs(file, log);
        ASSERT_TRUE(prefs.SetInt("min", INT32_MIN));
        ASSERT_TRUE(prefs.SetInt("max", INT32_MAX));
        ASSERT_TRUE(prefs.SetInt("zero", 0));
        ASSERT_TRUE(prefs.SetString("empty", ""));
        ASSERT_TRUE(prefs.SetString("big", big));
        ASSERT_TRUE(prefs.SetString("nul", withNul));
        ASSERT_TRUE(prefs.SetString("\xF0\x9F\x8E\xAE pad", "\xC3\xA9t\xC3\xA9"));
        ASSERT_TRUE(prefs.SetInt(longKey, 1));
        ASSERT_TRUE(prefs.SetInt("gone", 1));
        // Deletion has to reach the file too: "gone" is absent from the list expected after
        // reopening.
        ASSERT_TRUE(prefs.DeleteKey("gone"));
    }
    Preferences reopened(file, log);
    // Keys compare as unsigned bytes, so the one starting with 0xF0 (240) sorts after "zero",
    // whose 'z' is 122. A signed comparison would put it first.
    const std::vector<PreferenceEntry> expected = {
        {"big", big},       {"empty", std::string()}, {longKey, 1}, {"max", INT32_MAX},
        {"min", INT32_MIN}, {"nul", withNul},         {"zero", 0},  {"\xF0\x9F\x8E\xAE pad", "\xC3\xA9t\xC3\xA9"},
    };
    EXPECT_EQ(reopened.Entries(), expected);  // also sorted bytewise
    EXPECT_TRUE(reopened.IsPersistent());
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(PreferencesTest, DeleteAllEmptiesTheFile) {
    {
        Preferences prefs(file, log);
        ASSERT_TRUE(prefs.SetInt("a", 1));
        ASSERT_TRUE(prefs.SetString("b", "2"));
        ASSERT_TRUE(prefs.DeleteAll());
        EXPECT_TRUE(prefs.Entries().empty());
    }
    // The check above sees only the open store; this one opens the file anew and so proves that
    // the rows are gone from disk.
    EXPECT_TRUE(Preferences(file, log).Entries().empty());
}

// Some screens write every frame: a write that changes nothing must not reach the disk.
TEST_F(PreferencesTest, WritesThatChangeNothingAreSkipped) {
    Preferences prefs(file, log);
    ASSERT_TRUE(prefs.SetInt("volume", 3));
    ASSERT_TRUE(prefs.SetString("name", "Ann"));
    const std::filesystem::path wal = file.string() + "-wal";
    struct stat before {};
    // A commit appends to the WAL or rewrites part of it, so an unchanged size and modification
    // time show that no write took place, independently of the store's own counter.
    ASSERT_EQ(stat(wal.c_str(), &before), 0);
    const uint64_t writes = prefs.DiskWrites();

    EXPECT_TRUE(prefs.SetInt("volume", 3));
    EXPECT_TRUE(prefs.SetString("name", "Ann"));
    // Deleting a key that does not exist counts as success, with nothing to write.
    EXPECT_TRUE(prefs.DeleteKey("missing"));
    EXPECT_EQ(prefs.DiskWrites(), writes);
    struct stat after {};
    ASSERT_EQ(stat(wal.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    // Same text, other kind: a real change.
    EXPECT_TRUE(prefs.SetString("volume", "3"));
    EXPECT_EQ(prefs.DiskWrites(), writes + 1);

    // The first call has rows to remove and may write; the second finds an empty store and must
    // leave the counter alone.
    ASSERT_TRUE(prefs.DeleteAll());
    const uint64_t afterClear = prefs.DiskWrites();
    EXPECT_TRUE(prefs.DeleteAll());
    EXPECT_EQ(prefs.DiskWrites(), afterClear);
}

TEST_F(PreferencesTest, RefusesBadKeysAndOversizedStringsWithOneErrorLine) {
    struct Case {
        const char* what;
        std::string key;
        std::string value;
    };
    // The limits are exceeded by a single byte. 0xFF occurs nowhere in valid UTF-8, while ED A0 80
    // has the shape of a three-byte sequence but encodes the surrogate U+D800, which UTF-8
    // forbids; a check of the bit patterns alone would let it through.
    const std::vector<Case> cases = {
        {"empty key", "", "v"},
        {"key over the limit", std::string(Preferences::kMaxKeyBytes + 1, 'k'), "v"},
        {"key not UTF-8", "bad\xFFkey", "v"},
        {"key with a lone surrogate", "\xED\xA0\x80", "v"},
        {"string over the limit", "key", std::string(Preferences::kMaxStringBytes + 1, 'v')},
    };
    Preferences prefs(file, log);
    // Gives the oversized string an existing value to threaten: "old" must still be there at the
    // end.
    ASSERT_TRUE(prefs.SetString("key", "old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.ClearCaptured();
        EXPECT_FALSE(prefs.SetString(c.key, c.value));
        EXPECT_EQ(ErrorLines(log).size(), 1u);
    }
    log.ClearCaptured();
    // The key check applies to ints as well as strings.
    EXPECT_FALSE(prefs.SetInt("", 1));
    EXPECT_EQ(ErrorLines(log).size(), 1u);
    EXPECT_EQ(prefs.Entries(), (std::vector<PreferenceEntry>{{"key", "old"}}));
}

// A write that fails on disk (here: the file-size limit, as when the disk is full) leaves both the file and the
// cache at the old value, and the store keeps working afterwards.
TEST_F(PreferencesTest, FailedWriteKeepsTheCacheEqualToTheFile) {
    Preferences prefs(file, log);
    ASSERT_TRUE(prefs.SetString("name", "old"));
    ASSERT_TRUE(prefs.SetInt("volume", 1));
    const auto walSize = std::filesystem::file_size(file.string() + "-wal");
    const auto dbSize = std::filesystem::file_size(file);
    {
        // The limit holds for each file separately, so it starts from the larger of the two. The
        // extra 1024 bytes are far too few for a 256 KiB value, whether it goes to the WAL or to
        // the database.
        test::FileSizeLimit limit(std::max(walSize, dbSize) + 1024);
        EXPECT_FALSE(prefs.SetString("name", std::string(256 * 1024, 'n')));
        EXPECT_FALSE(prefs.SetString("fresh", std::string(256 * 1024, 'f')));
    }
    const std::vector<std::string> errors = ErrorLines(log);
    // One line for each of the two failed calls.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos);
    EXPECT_EQ(prefs.GetString("name", ""), "old");
    EXPECT_FALSE(prefs.HasKey("fresh"));

    EXPECT_TRUE(prefs.SetInt("volume", 2));
    // Opened while the first store is still open. It reads the committed rows from disk, so a
    // match with the values checked above shows that cache and file agree.
    Preferences reopened(file, log);
    EXPECT_EQ(reopened.Entries(), (std::vector<PreferenceEntry>{{"name", "old"}, {"volume", 2}}));
}

// A batch is one transaction: after it the file and the cache hold every value of it, or none.
TEST_F(PreferencesTest, SetAllStoresEveryValueOrNone) {
    Preferences prefs(file, log);
    ASSERT_TRUE(prefs.SetInt("coin", 100));
    ASSERT_TRUE(prefs.SetString("name", "Ann"));
    const uint64_t writes = prefs.DiskWrites();
    // Three entries, two of them changes: the counter rises by one for the transaction, not by one
    // per value.
    EXPECT_TRUE(prefs.SetAll({{"coin", 55}, {"c4", 4}, {"name", "Ann"}}));
    EXPECT_EQ(prefs.DiskWrites(), writes + 1);  // one statement batch, the unchanged name left out
    EXPECT_TRUE(prefs.SetAll({{"coin", 55}, {"c4", 4}}));
    EXPECT_EQ(prefs.DiskWrites(), writes + 1);  // nothing changed: no disk access
    EXPECT_EQ(Preferences(file, log).Entries(),
              (std::vector<PreferenceEntry>{{"c4", 4}, {"coin", 55}, {"name", "Ann"}}));

    struct Refused {
        const char* what;
        std::vector<PreferenceEntry> batch;
    };
    // Both batches begin with a valid coin of 1. Were entries applied as they are checked, the
    // coin would read 1 after the refusal instead of 55.
    const std::vector<Refused> refused = {
        {"a bad key after a good one", {{"coin", 1}, {"", 2}}},
        {"an oversized string", {{"coin", 1}, {"name", std::string(Preferences::kMaxStringBytes + 1, 'n')}}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        log.ClearCaptured();
        EXPECT_FALSE(prefs.SetAll(r.batch));
        EXPECT_EQ(ErrorLines(log).size(), 1u);
        EXPECT_EQ(prefs.GetInt("coin", 0), 55);
    }

    // Measured again here because the writes above may have made the files grow.
    const auto walSize = std::filesystem::file_size(file.string() + "-wal");
    const auto dbSize = std::filesystem::file_size(file);
    log.ClearCaptured();
    {
        // The second value does not fit: the first, written before it in the same batch, must not stay either.
        test::FileSizeLimit limit(std::max(walSize, dbSize) + 1024);
        EXPECT_FALSE(prefs.SetAll({{"coin", 10}, {"big", std::string(256 * 1024, 'b')}}));
    }
    EXPECT_EQ(ErrorLines(log).size(), 1u);
    EXPECT_EQ(prefs.GetInt("coin", 0), 55);
    EXPECT_FALSE(prefs.HasKey("big"));
    // The coin is set to the same 10 that just failed. Had the cache kept that 10, this write
    // would be skipped as unchanged and the file would still hold 55, which the reopened store
    // below would reveal.
    EXPECT_TRUE(prefs.SetAll({{"coin", 10}, {"c2", 2}}));  // and the store keeps working
    EXPECT_EQ(Preferences(file, log).Entries(),
              (std::vector<PreferenceEntry>{{"c2", 2}, {"c4", 4}, {"coin", 10}, {"name", "Ann"}}));
}

}  // namespace
}  // namespace rt
