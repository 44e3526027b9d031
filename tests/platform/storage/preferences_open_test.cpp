// Opening the preference store: broken files are moved aside intact and the store starts empty; a file that
// cannot be opened at all leaves a working in-memory store. The game always starts.
#include "platform/storage/preferences.h"

#include "test_support.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace rt {
namespace {

using test::ErrorLines;

// Builds a SQLite file with raw SQL, as another program (or a damaged older build) might have left it.
void MakeDatabase(const std::filesystem::path& file, const std::string& sql) {
    // An ASSERT here returns from this helper and not from the calling test, which carries on with
    // whatever file exists by then.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Stays null when the SQL succeeds. On failure SQLite allocates the text, so it is copied into
    // a string before sqlite3_free releases it.
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    // Closed before rc is asserted, because a failing ASSERT returns at once and would leave the
    // handle open on a file that the store is about to open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The value column has no declared type, so SQLite stores text, reals and blobs there unconverted.
// A NULL kind passes the CHECK, which refuses a row only when its expression is false, and a TEXT
// PRIMARY KEY accepts NULL as well. Rows that break the store's rules can therefore be inserted
// into a table with the right shape.
constexpr const char* kGoodSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT CHECK(kind IN ('int','string')), value);";

class PreferencesOpenTest : public ::testing::Test {
protected:
    // Gives full paths in the order ListDir returns the names. The prefix also matches a "-wal"
    // file moved along with its database, so the count covers both.
    [[nodiscard]] std::vector<std::filesystem::path> BrokenFiles() const {
        std::vector<std::filesystem::path> found;
        for (const std::string& name : test::ListDir(dir.Path())) {
            if (name.starts_with("prefs.sqlite3.broken-")) found.push_back(dir.Path() / name);
        }
        return found;
    }

    // Declared before file, whose initializer reads dir.Path(); members are initialized in
    // declaration order.
    test::TempDir dir;
    Log log{test::CaptureOnly()};
    std::filesystem::path file = dir.Path() / Preferences::kFileName;
};

TEST_F(PreferencesOpenTest, BrokenFilesAreMovedAsideIntactAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    // The returned function keeps its own copy of the SQL, since the parameter is gone by the time
    // the case runs.
    const auto sql = [](std::string text) { return [text](const std::filesystem::path& f) { MakeDatabase(f, text); }; };
    // The cases run from files that are not SQLite at all, through wrong schemas, to single bad
    // rows in a good schema. The kind 'float' needs the CHECK switched off to get in, while the
    // NULL kind does not. 4294967296 is 2^32, which SQLite stores as an integer but an int32
    // cannot hold.
    const std::vector<Case> cases = {
        {"garbage", [](const std::filesystem::path& f) { test::WriteFile(f, std::string(5000, '\x5A')); }},
        {"text file", [](const std::filesystem::path& f) { test::WriteFile(f, "volume=3\n"); }},
        {"other table only", sql("CREATE TABLE scores(a, b); INSERT INTO scores VALUES(1, 2);")},
        {"prefs without kind", sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, value);")},
        {"extra trigger",
         sql(std::string(kGoodSchema) + "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;")},
        {"bad kind", sql(std::string(kGoodSchema) +
                         "PRAGMA ignore_check_constraints=ON; INSERT INTO prefs VALUES('a', 'float', 1.5);")},
        {"null kind", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', NULL, 1);")},
        {"int out of range", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', 'int', 4294967296);")},
        {"int kind holding text", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', 'int', 'x');")},
        {"int kind holding real", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', 'int', 1.5);")},
        {"string kind holding int", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', 'string', 7);")},
        {"string kind holding blob", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES('a', 'string', x'00');")},
        {"null key", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES(NULL, 'int', 1);")},
        {"overlong key", sql(std::string(kGoodSchema) + "INSERT INTO prefs VALUES(printf('%.300c', 'k'), 'int', 1);")},
        {"truncated store",
         [](const std::filesystem::path& f) {
             // The recursive query counts from 1 to 400 and stores 200 characters per row, about
             // 80 kB of values, so the table spreads over many pages and halving the file cuts
             // real data away.
             MakeDatabase(f, std::string(kGoodSchema) +
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                 "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.200c', 'v') FROM n;");
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty directory and an empty log; otherwise the exact counts
        // below would include what earlier cases left.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        log.ClearCaptured();
        c.make(file);
        // Read before the store opens, because opening moves the file away from this path.
        const std::string original = test::ReadText(file);
        {
            Preferences prefs(file, log);
            const std::vector<std::string> errors = ErrorLines(log);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
            // Persistent, so a new file took the broken one's place; the in-memory fallback would
            // fail here.
            EXPECT_TRUE(prefs.IsPersistent());
            EXPECT_TRUE(prefs.Entries().empty());
            EXPECT_TRUE(prefs.SetInt("volume", 4));
        }
        const std::vector<std::filesystem::path> broken = BrokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(test::ReadText(broken[0]), original);

        // The first store was closed by the end of its scope, so the 4 has to come from the new
        // file. The log was not cleared in between: a count still at one means the second open
        // found nothing to complain about.
        Preferences reopened(file, log);
        EXPECT_EQ(reopened.GetInt("volume", 0), 4);
        EXPECT_EQ(ErrorLines(log).size(), 1u);
    }
}

// The WAL beside a broken file belongs to it: left behind, a fresh file of the same name could replay it.
TEST_F(PreferencesOpenTest, TheLogBesideABrokenFileMovesWithIt) {
    test::WriteFile(file, std::string(4096, '\x01'));
    test::WriteFile(file.string() + "-wal", "old log");
    Preferences prefs(file, log);
    // Two files move, but they are reported as one event.
    ASSERT_EQ(ErrorLines(log).size(), 1u);
    const std::vector<std::filesystem::path> broken = BrokenFiles();
    ASSERT_EQ(broken.size(), 2u);  // the file and its -wal
    EXPECT_EQ(test::ReadText(broken[1]), "old log");
    // SQLite looks for a log under the database's full name plus "-wal", so the suffix has to
    // follow the new name for the pair to stay usable together. Index 1 being the log relies on
    // ListDir giving the shorter name first.
    EXPECT_EQ(broken[1].string(), broken[0].string() + "-wal");
}

TEST_F(PreferencesOpenTest, BrokenFilesTwiceInOneSecondKeepBoth) {
    for (int i = 0; i < 2; ++i) {
        // The second pass overwrites the store that the first pass created, so the same path is
        // broken again. A repeated name for the moved file would replace the first copy and leave
        // a count of one.
        test::WriteFile(file, "broken " + std::to_string(i));
        Preferences prefs(file, log);
    }
    EXPECT_EQ(BrokenFiles().size(), 2u);
}

TEST_F(PreferencesOpenTest, AnEmptyFileIsANewStore) {
    // SQLite treats a file of zero bytes as an empty database, so this is not damage: no error
    // line and nothing moved aside.
    test::WriteFile(file, "");
    Preferences prefs(file, log);
    EXPECT_TRUE(ErrorLines(log).empty());
    EXPECT_TRUE(prefs.SetInt("a", 1));
    EXPECT_TRUE(BrokenFiles().empty());
}

// A directory that cannot be created (a file stands in its way): one error line, and an in-memory store.
TEST_F(PreferencesOpenTest, UnavailableFileGivesAnInMemoryStore) {
    test::WriteFile(dir.Path() / "blocker", "a file, not a directory");
    // The parent of this path is a regular file, so no directory or database can be made below it.
    Preferences prefs(dir.Path() / "blocker" / Preferences::kFileName, log);
    const std::vector<std::string> errors = ErrorLines(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("blocker"), std::string::npos);
    EXPECT_FALSE(prefs.IsPersistent());
    // Writes to the in-memory store succeed and read back, and they add no error line of their
    // own: the total stays at the one from opening.
    EXPECT_TRUE(prefs.SetInt("volume", 2));
    EXPECT_EQ(prefs.GetInt("volume", 0), 2);
    EXPECT_EQ(ErrorLines(log).size(), 1u);
}

}  // namespace
}  // namespace rt
