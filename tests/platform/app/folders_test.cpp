// The real `runfire` with folders it cannot use (one clear line, exit 2), and two games writing their logs at once.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

namespace fs = std::filesystem;

// Runs a command as the unprivileged user "nobody" (the tests run as root, whom no folder refuses).
const std::string kAsNobody = "setpriv --reuid 65534 --regid 65534 --clear-groups";

// Runs the real binary through the shell against folders it cannot use, and checks the exit code
// and the exact text on stderr; further tests cover a run that must succeed and two games sharing
// a data folder. Folders builds the files and folders for each test, and Expand puts their real
// path into the {dir} marks of the case table. Cases that depend on permissions run as an
// unprivileged user, and are skipped when NobodyCannotRun gives a reason.
struct BadFolder {
    const char* name;
    bool asNobody;
    std::string environment;        // put before the command, e.g. a state folder of XDG's
    std::vector<std::string> args;  // with {dir} for the test's folder
    std::string says;               // in the one line on stderr, with {dir}
};

std::string Expand(std::string text, const fs::path& dir) {
    const std::string mark = "{dir}";
    // Replaces the marks one by one, so "env A={dir}/x B={dir}/y" gets the path twice. Each search
    // starts again from the beginning, so the folder's path must not contain the mark itself, or
    // the loop would not end.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), dir.string());
    return text;
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // "afile" is a file; "withlogs" a data folder whose logs/ is a file; "locked" a folder only root may write;
        // "open" one everybody may write.
        std::ofstream(dir / "afile") << "x";
        fs::create_directories(dir / "withlogs");
        std::ofstream(dir / "withlogs" / "logs") << "x";
        fs::create_directories(dir / "locked");
        fs::create_directories(dir / "open");
        fs::create_directories(dir / "out");
        // Other users need read and enter rights on the test's own folder, or nobody could not
        // reach anything inside it and the cases would fail for the wrong reason.
        fs::permissions(dir, fs::perms(0755));
        fs::permissions(dir / "locked", fs::perms(0755));
        // Set explicitly because the umask usually strips write permission for others from a newly
        // created folder.
        fs::permissions(dir / "open", fs::perms(0777));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Why a run as nobody cannot show what it is meant to show; empty when it can.
    [[nodiscard]] std::string NobodyCannotRun() const {
        // Tried first with a harmless command, so that a failure in the two later checks can be
        // put down to the binary or the folder and not to switching users.
        if (std::system((kAsNobody + " true >/dev/null 2>&1").c_str()) != 0) return "setpriv cannot switch users here";
        const std::string binary = "test -x '" + std::string(RUNFIRE_BINARY) + "'";
        if (std::system((kAsNobody + " " + binary).c_str()) != 0)
            return "the user nobody cannot run " + std::string(RUNFIRE_BINARY);
        // Needs the right to enter each folder on the way as well as write permission on "open"
        // itself, so one command covers both.
        if (std::system((kAsNobody + " test -w '" + (dir / "open").string() + "'").c_str()) != 0)
            return "the user nobody cannot reach " + dir.string();
        return {};
    }

    // Created before SetUp runs, and anew for each test, so no test sees another's files.
    fs::path dir = MakeTempDir("runfire-folders");
};

class UnusableFolder : public Folders, public ::testing::WithParamInterface<BadFolder> {};

TEST_P(UnusableFolder, EndsWithOneClearLineAndExitTwo) {
    const BadFolder& c = GetParam();
    if (c.asNobody) {
        // The skip has to stand in the test body: GTEST_SKIP returns from the function it is in,
        // so inside a helper it would not stop the test.
        if (const std::string reason = NobodyCannotRun(); !reason.empty()) GTEST_SKIP() << reason;
    }
    // The few frames let a run that wrongly accepts the folder end quickly, and the exit code then
    // shows the mistake.
    std::vector<std::string> command{RUNFIRE_BINARY, "--headless", "--frames", "3"};
    for (const std::string& a : c.args)
        command.push_back(Expand(a, dir));
    std::string environment = Expand(c.environment, dir);
    // The user switch goes after any `env NAME=value` part, giving `env ... setpriv ... runfire
    // ...`, so the variables are set first and passed on to the game. The space keeps the two
    // commands apart.
    if (c.asNobody) environment += (environment.empty() ? "" : " ") + kAsNobody;
    const RunOutcome run = RunCommand(command, dir / "out", environment);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // Comparing the whole of stderr also rules out a second line, such as a follow-up error after
    // the first.
    EXPECT_EQ(run.err, "runfire: " + Expand(c.says, dir) + "\n");
}

// The first six cases rest on a file standing where a folder is needed, or the reverse, which
// stops root as well. The last four rest on permissions, which root would pass, so they run as
// nobody. The --log cases also give a usable data folder, and the XDG cases a usable data home, so
// that only one path is at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFolder,
    ::testing::Values(BadFolder{"DataDirIsAFile",
                                false,
                                "",
                                {"--data-dir", "{dir}/afile"},
                                "--data-dir {dir}/afile: is a file, not a folder"},
                      BadFolder{"DataDirBelowAFile",
                                false,
                                "",
                                {"--data-dir", "{dir}/afile/data"},
                                "--data-dir {dir}/afile/data: cannot be created: Not a directory"},
                      BadFolder{"LogIsAFolder",
                                false,
                                "",
                                {"--data-dir", "{dir}/data", "--log", "{dir}/open"},
                                "--log {dir}/open: is a folder, not a file"},
                      BadFolder{"LogBelowAFile",
                                false,
                                "",
                                {"--data-dir", "{dir}/data", "--log", "{dir}/afile/run.log"},
                                "--log {dir}/afile/run.log: its folder cannot be created: Not a directory"},
                      BadFolder{"StateFolderIsAFile",
                                false,
                                "",
                                {"--data-dir", "{dir}/withlogs"},
                                "the state folder {dir}/withlogs/logs: is a file, not a folder"},
                      BadFolder{"XdgStateFolderBelowAFile",
                                false,
                                "env XDG_DATA_HOME={dir}/open XDG_STATE_HOME={dir}/afile",
                                {},
                                "the state folder {dir}/afile/runfire: cannot be created: Not a directory"},
                      BadFolder{"DataDirNotWritable",
                                true,
                                "",
                                {"--data-dir", "{dir}/locked"},
                                "--data-dir {dir}/locked: cannot be written: Permission denied"},
                      BadFolder{"DataDirCannotBeMade",
                                true,
                                "",
                                {"--data-dir", "{dir}/locked/data"},
                                "--data-dir {dir}/locked/data: cannot be created: Permission denied"},
                      BadFolder{"LogNotWritable",
                                true,
                                "",
                                {"--data-dir", "{dir}/open/data", "--log", "{dir}/locked/run.log"},
                                "--log {dir}/locked/run.log: cannot be written: Permission denied"},
                      BadFolder{"XdgStateFolderNotWritable",
                                true,
                                "env XDG_DATA_HOME={dir}/open XDG_STATE_HOME={dir}/locked",
                                {},
                                "the state folder {dir}/locked/runfire: cannot be created: Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Folders, NobodyRunsTheGameInFoldersItMayWrite) {
    if (const std::string reason = NobodyCannotRun(); !reason.empty()) GTEST_SKIP() << reason;
    // The counterpart of the refusals: the same user succeeds when the folder allows it, so those
    // failures come from the folders and not from the user switch. The data folder does not exist
    // yet, so the game has to create it together with logs/.
    const RunOutcome run =
        RunCommand({RUNFIRE_BINARY, "--headless", "--frames", "3", "--data-dir", (dir / "open" / "data").string()},
                   dir / "out", kAsNobody);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "open" / "data" / "logs" / "runfire.log"));
}

// Two games on one data folder at the same time: the second writes a log of its own, so neither rotates the other's
// file away. The first plays paced to real time for 5 s; the second starts once the first holds its log.
TEST_F(Folders, ASecondGameOnTheSameDataFolderWritesItsOwnLog) {
    const fs::path data = dir / "data";
    const fs::path logs = data / "logs";
    // Builds one shell command. The fill delay serves as a mark: it turns up in the log as "fill 7
    // s" or "fill 2 s" and tells which game wrote the file.
    const auto game = [&](const char* fillSeconds, const char* frames, bool paced) {
        return "'" + std::string(RUNFIRE_BINARY) + "' --headless --scene 4 --data-dir '" + data.string() +
               "' --ads-fill-seconds " + fillSeconds + " --frames " + frames + (paced ? " --realtime" : "") +
               " >/dev/null 2>&1";
    };
    // The first game runs in the background while the shell looks for its lock file up to 200
    // times, 0.05 s apart, or about 10 s. The second then runs to its end during the 5 s of the
    // first. Both exit codes are packed into one: 1 and 2 give 1 * 16 + 2 = 18. Only small codes
    // fit, since a shell's exit status has 8 bits.
    const std::string script = game("7", "300", true) + " & first=$!; " + "for i in $(seq 200); do [ -e '" +
                               (logs / "runfire.log.lock").string() + "' ] && break; sleep 0.05; done; " +
                               game("2", "30", false) +
                               "; second=$?; wait $first; first=$?; exit $((first * 16 + second))";
    const int status = std::system(script.c_str());
    // The value from std::system is a wait status. WEXITSTATUS means something only if the shell
    // ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "first game's exit * 16 + second game's exit";
    // The script waits for both games, so the two logs are complete by now.
    const std::string first = ReadText(logs / "runfire.log");
    const std::string second = ReadText(logs / "runfire-2.log");
    EXPECT_NE(first.find("fill 7 s"), std::string::npos) << first;
    // Checking for the other game's mark as well catches two games writing into one file, which
    // looking for each log's own mark would miss.
    EXPECT_EQ(first.find("fill 2 s"), std::string::npos) << first;
    EXPECT_NE(second.find("fill 2 s"), std::string::npos) << second;
    EXPECT_EQ(second.find("fill 7 s"), std::string::npos) << second;
    // The second log also has to name both files, so that someone who opens it learns where the
    // other game's log is.
    EXPECT_NE(second.find("another game writes " + (logs / "runfire.log").string() + "; this one writes " +
                          (logs / "runfire-2.log").string()),
              std::string::npos)
        << second;
}

}  // namespace
}  // namespace rt::testing
