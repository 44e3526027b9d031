// Whole-file reads and atomic writes: round trips, skipped rewrites, limits, and failures that keep the old file.
#include "platform/storage/files.h"

#include "test_support.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rt {
namespace {

using test::ErrorLines;

class FilesTest : public ::testing::Test {
protected:
    [[nodiscard]] ino_t Inode() const {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    test::TempDir dir;
    Log log{test::CaptureOnly()};
    Files files{dir.Path(), log};
    std::string path = files.DataPath() + "/player.data";
};

TEST_F(FilesTest, DataPathHasNoTrailingSlash) {
    Files withSlash(dir.Path().string() + "//", log);
    EXPECT_EQ(withSlash.DataPath(), dir.Path().string());
    EXPECT_EQ(files.DataPath(), dir.Path().string());
}

TEST_F(FilesTest, WriteReplacesContentAndLeavesNoTempFiles) {
    EXPECT_FALSE(files.Exists(path));
    ASSERT_TRUE(files.WriteAtomic(path, "first"));
    ASSERT_TRUE(files.WriteAtomic(path, std::string("se\0cond", 7)));
    EXPECT_TRUE(files.Exists(path));
    EXPECT_EQ(files.ReadAll(path), std::string("se\0cond", 7));
    ASSERT_TRUE(files.WriteAtomic(path, ""));
    EXPECT_EQ(files.ReadAll(path), "");
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"player.data"});
    EXPECT_TRUE(ErrorLines(log).empty());
}

// A rewrite of the same bytes is skipped (the file keeps its inode), unless the file was removed or replaced.
TEST_F(FilesTest, RewriteOfTheSameBytesIsSkippedOnlyWhileTheFileIsOurs) {
    ASSERT_TRUE(files.WriteAtomic(path, "save"));
    const ino_t written = Inode();
    ASSERT_TRUE(files.WriteAtomic(path, "save"));
    EXPECT_EQ(Inode(), written);

    std::filesystem::remove(path);
    ASSERT_TRUE(files.WriteAtomic(path, "save"));
    EXPECT_EQ(files.ReadAll(path), "save");

    std::filesystem::rename(path, path + ".moved");
    test::WriteFile(path, "someone else");
    ASSERT_TRUE(files.WriteAtomic(path, "save"));
    EXPECT_EQ(files.ReadAll(path), "save");

    // New bytes replace the file: a new inode (compared with the one that still existed during the write, since
    // the file system may hand a freed inode number out again).
    const ino_t before = Inode();
    ASSERT_TRUE(files.WriteAtomic(path, "other"));
    EXPECT_NE(Inode(), before);
    EXPECT_EQ(files.ReadAll(path), "other");
}

// A writer killed between creating its temp file and the rename leaves the temp behind; the next writer of that
// file removes it, but not the temp of a writer that still runs, nor files that only look alike.
TEST_F(FilesTest, FirstWriteRemovesTempsOfDeadWritersOnly) {
    const pid_t dead = [] {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string deadTemp = "player.data.tmp-" + std::to_string(dead) + "-3";
    const std::string liveTemp = "player.data.tmp-1-7";  // pid 1 always runs
    for (const auto& name : {deadTemp, liveTemp, std::string("player.data.tmp-x-1"), std::string("other.tmp-1-1")})
        test::WriteFile(dir.Path() / name, "partial");

    ASSERT_TRUE(files.WriteAtomic(path, "save"));
    EXPECT_EQ(test::ListDir(dir.Path()),
              (std::vector<std::string>{"other.tmp-1-1", "player.data", "player.data.tmp-1-7", "player.data.tmp-x-1"}));
    EXPECT_TRUE(ErrorLines(log).empty());
}

TEST_F(FilesTest, FailedWritesKeepTheOldFileAndRemoveTheTemp) {
    ASSERT_TRUE(files.WriteAtomic(path, "old"));
    std::filesystem::create_directory(dir.Path() / "sub");
    struct Case {
        const char* what;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"directory does not exist", files.DataPath() + "/missing/player.data"},
        {"parent is a file", path + "/player.data"},
        {"target is a directory", files.DataPath() + "/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.ClearCaptured();
        EXPECT_FALSE(files.WriteAtomic(c.target, "new"));
        const std::vector<std::string> errors = ErrorLines(log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.target), std::string::npos) << errors[0];
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "sub"));

    // A write that fails halfway (as on a full disk).
    log.ClearCaptured();
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(files.WriteAtomic(path, std::string(100000, 'n')));
    }
    EXPECT_EQ(ErrorLines(log).size(), 1u);
    EXPECT_EQ(files.ReadAll(path), "old");
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"player.data", "sub"}));
}

TEST_F(FilesTest, ReadAllIsBounded) {
    const std::string atLimit(Files::kMaxFileBytes, 'a');
    test::WriteFile(path, atLimit);
    EXPECT_EQ(files.ReadAll(path), atLimit);
    EXPECT_TRUE(ErrorLines(log).empty());

    test::WriteFile(path, atLimit + "b");
    EXPECT_EQ(files.ReadAll(path), std::nullopt);
    EXPECT_EQ(ErrorLines(log).size(), 1u);

    log.ClearCaptured();
    EXPECT_FALSE(files.WriteAtomic(path, atLimit + "b"));
    EXPECT_EQ(ErrorLines(log).size(), 1u);
}

TEST_F(FilesTest, ReadAllOfAMissingFileIsQuietAndOfADirectoryIsAnError) {
    EXPECT_EQ(files.ReadAll(path), std::nullopt);
    EXPECT_TRUE(ErrorLines(log).empty());
    EXPECT_EQ(files.ReadAll(files.DataPath()), std::nullopt);
    EXPECT_EQ(ErrorLines(log).size(), 1u);
}

TEST_F(FilesTest, ReadAllTakesTheWholeFileWhateverSizeStatGives) {
    // Files under /proc state a size of 0 and hold more.
    const std::optional<std::string> status = files.ReadAll("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
    EXPECT_EQ(status->back(), '\n');
}

TEST_F(FilesTest, AStampChangesWithTheFileAndLoadRecordGivesTheStampOfWhatItRead) {
    EXPECT_EQ(files.Stamp(path), std::nullopt);
    const Record record{"Runfire.PlayerData", {}};
    ASSERT_TRUE(files.SaveRecord(path, record));
    const std::optional<FileStamp> saved = files.Stamp(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(files.Stamp(path), saved);

    FileStamp read;
    ASSERT_TRUE(files.LoadRecord(path, &read));
    EXPECT_EQ(read, *saved);

    ASSERT_TRUE(files.SaveRecord(path, record));  // the same bytes: skipped, so the same file
    EXPECT_EQ(files.Stamp(path), saved);
    test::WriteFile(path, "x");  // another writer
    EXPECT_NE(files.Stamp(path), saved);
}

}  // namespace
}  // namespace rt
