// Where the application takes its content from: the given folder, the install beside the executable, the source
// tree; and what it says when there is none. Also the real binary's --version and its answer to a content folder
// without scenes.
#include "platform/app/content_location.h"

#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rt::testing {
namespace {

namespace fs = std::filesystem;

// Checks how LocateContent picks a content folder, using small folder trees built in a temporary
// folder, and then runs the real binary to see the same message reach the user. A folder counts
// only if it holds scenes/, which is what Content creates. The result is either the path found or
// a text saying where the search looked, so the tests first check which of the two they got.
class ContentLocation : public ::testing::Test {
protected:
    /// A content folder with an empty scenes/ under `dir`.
    fs::path Content(const fs::path& relative) {
        fs::create_directories(dir / relative / "scenes");
        return dir / relative;
    }
    fs::path dir = MakeTempDir("runfire-content");
};

TEST_F(ContentLocation, TakesTheFirstFolderThatHoldsScenes) {
    const fs::path installed = Content("prefix/share/game");
    const fs::path tree = Content("tree/content");
    const fs::path given = Content("given");
    // Only the path matters, and no such file is created. The install is looked for from the
    // parent of bin/, so prefix/bin/game leads to prefix/share/game.
    const fs::path exe = dir / "prefix" / "bin" / "game";
    const fs::path elsewhere = dir / "elsewhere" / "bin" / "game";
    const struct {
        const char* what;
        ContentSearch search;
        fs::path found;
    } cases[] = {
        {"given wins over the rest", {given, exe, "game", tree}, given},
        {"installed beside bin/ wins over the tree", {std::nullopt, exe, "game", tree}, installed},
        {"the tree when nothing is installed", {std::nullopt, elsewhere, "game", tree}, tree},
        {"the tree when the executable is unknown", {std::nullopt, {}, "game", tree}, tree},
        {"installed, with no tree compiled in", {std::nullopt, exe, "game", {}}, installed},
    };
    for (const auto& c : cases) {
        const auto result = LocateContent(c.search);
        // The text after << is evaluated only when the assertion fails, and then the result holds
        // the message; on success std::get<std::string> would throw.
        ASSERT_TRUE(std::holds_alternative<fs::path>(result)) << c.what << ": " << std::get<std::string>(result);
        EXPECT_EQ(std::get<fs::path>(result), c.found) << c.what;
    }
}

TEST_F(ContentLocation, SaysWhereItLookedWhenNoFolderHoldsScenes) {
    const fs::path exe = dir / "prefix" / "bin" / "game";
    fs::create_directories(dir / "prefix" / "share" / "game");  // there, but without scenes/
    const fs::path tree = dir / "gone" / "content";
    // This folder does hold scenes/, and the second case names "other" as its game. If a given
    // folder without scenes/ were passed over, the install would be found here and the case would
    // fail.
    Content("prefix/share/other");
    // Places appear in the message in the order they are searched, install before tree. With no
    // place to search at all, the text is a different one and lists nothing.
    const struct {
        const char* what;
        ContentSearch search;
        std::string message;
    } cases[] = {
        {"neither the install nor the tree",
         {std::nullopt, exe, "game", tree},
         "no content folder with scenes/ found; looked in " + (dir / "prefix/share/game").string() + ", " +
             tree.string() + " (give one with --content-dir)"},
        {"a given folder is the only place looked at",
         {dir / "prefix" / "share" / "game", exe, "other", tree},
         "no content folder with scenes/ found; looked in " + (dir / "prefix/share/game").string() +
             " (give one with --content-dir)"},
        {"nowhere to look",
         {std::nullopt, {}, "game", {}},
         "no content folder found: none was given with --content-dir"},
    };
    for (const auto& c : cases) {
        const auto result = LocateContent(c.search);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
        EXPECT_EQ(std::get<std::string>(result), c.message) << c.what;
    }
}

TEST(RunningExecutable, IsThisTestProgram) {
    // The name has to match the test program's file name, so renaming the build target means
    // changing it here.
    EXPECT_EQ(RunningExecutable().filename(), "test_app");
}

TEST(RunfireBinary, ShowsItsNameAndVersion) {
    const RunOutcome run = RunBinary(RUNFIRE_BINARY, MakeTempDir("runfire-version"), {"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("runfire ") + RUNFIRE_VERSION + "\n");
}

TEST(RunfireBinary, RefusesAGivenContentFolderWithoutScenes) {
    const fs::path dir = MakeTempDir("runfire-nocontent");
    fs::create_directories(dir / "empty");
    // One frame is enough, and it makes the run end by itself should the folder be accepted by
    // mistake.
    const RunOutcome run =
        RunBinary(RUNFIRE_BINARY, dir, {"--headless", "--frames", "1", "--content-dir", (dir / "empty").string()});
    EXPECT_EQ(run.exitCode, 1);
    // The binary puts its own name before LocateContent's message and a newline after it, so a
    // change of wording there has to be made here too.
    EXPECT_EQ(run.err, "runfire: no content folder with scenes/ found; looked in " + (dir / "empty").string() +
                           " (give one with --content-dir)\n");
}

}  // namespace
}  // namespace rt::testing
