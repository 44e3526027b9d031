// runfire-rooms' diagnostics: journal priority prefixes exactly when standard error is the journal's stream, and
// its --version; checked on the real binary with its standard error in a pipe.
#include "server/stderr_log.h"
#include "support/launch/launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace rooms::testing {
namespace {

using Priority = StderrLog::Priority;

std::string StreamName(const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

TEST(StderrLog, FormatsPlainOrWithJournalPriority) {
    EXPECT_EQ(StderrLog(false).Format(Priority::Info, "listening on UDP port 7777"),
              "runfire-rooms: listening on UDP port 7777\n");
    EXPECT_EQ(StderrLog(true).Format(Priority::Info, "listening on UDP port 7777"), "<6>listening on UDP port 7777\n");
    EXPECT_EQ(StderrLog(true).Format(Priority::Error, "cannot bind"), "<3>cannot bind\n");
    EXPECT_EQ(StderrLog(true).Format(Priority::Warning, "slow"), "<4>slow\n");
}

TEST(StderrLog, TakesTheJournalOnlyWhenJournalStreamNamesStandardError) {
    struct stat own {};
    ASSERT_EQ(fstat(STDERR_FILENO, &own), 0);
    const std::string self = StreamName(own);
    const std::string otherInode = std::to_string(own.st_dev) + ":" + std::to_string(own.st_ino + 1);
    const std::string trailingField = self + ":9";
    const std::string trailingText = self + "x";
    const struct {
        const char* value;
        bool journal;
    } cases[] = {
        {self.c_str(), true},
        {nullptr, false},
        {"", false},
        {otherInode.c_str(), false},
        {"12", false},
        {"x:y", false},
        {trailingField.c_str(), false},
        {trailingText.c_str(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StderrLog::StderrIs(c.value), c.journal) << (c.value ? c.value : "(unset)");
}

/// What a server run wrote to standard error and how it ended.
struct ServerRun {
    std::string err;
    int exitCode = -1;
};

/// Runs the built runfire-rooms with `args` and its standard error in a pipe; when `journal`, JOURNAL_STREAM names
/// that pipe, as systemd does for a service. Stops it with SIGTERM once it listens (bounded), unless it exits first.
ServerRun RunServer(std::vector<std::string> args, bool journal) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    struct stat info {};
    fstat(pipeEnds[1], &info);
    // Built before the fork: the child only duplicates a descriptor and executes.
    args.insert(args.begin(), launch::BuiltServerBinary());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "JOURNAL_STREAM=", 15) != 0) environment.emplace_back(*entry);
    if (journal) environment.push_back("JOURNAL_STREAM=" + StreamName(info));
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    launch::ChildProcess child(pid);
    close(pipeEnds[1]);
    ServerRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool stopSent = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, 100) < 0) break;
        char buffer[256];
        const ssize_t n = (readable.revents & (POLLIN | POLLHUP)) ? read(pipeEnds[0], buffer, sizeof buffer) : -1;
        if (n == 0) break;  // the server closed its end: it has exited
        if (n > 0) run.err.append(buffer, static_cast<size_t>(n));
        if (!stopSent && run.err.find("listening") != std::string::npos) {
            kill(pid, SIGTERM);
            stopSent = true;
        }
    }
    close(pipeEnds[0]);
    run.exitCode = child.Stop();
    return run;
}

TEST(RoomsBinary, LogsInTheJournalsFormatWhenItsStandardErrorIsTheJournal) {
    const std::string port = std::to_string(launch::FreeUdpPort());
    const ServerRun journal = RunServer({"--port", port, "--bind", "127.0.0.1"}, true);
    EXPECT_EQ(journal.exitCode, 0) << journal.err;
    // Each start without a key file has a fresh key: its line is checked by its form.
    const std::regex key("public key [0-9a-f]{64}\n");
    EXPECT_EQ(std::regex_replace(journal.err, key, "public key K\n"),
              "<6>public key K\n<6>listening on UDP port " + port + "\n<6>shutting down\n");

    const ServerRun plain = RunServer({"--port", port, "--bind", "127.0.0.1"}, false);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(std::regex_replace(plain.err, key, "public key K\n"),
              "runfire-rooms: public key K\nrunfire-rooms: listening on UDP port " + port +
                  "\nrunfire-rooms: shutting down\n");
}

TEST(RoomsBinary, ReportsAPortItCannotBindAsAnErrorLine) {
    launch::ServerProcess holder;
    const ServerRun run = RunServer({"--port", std::to_string(holder.Port()), "--bind", "127.0.0.1"}, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("<3>", 0), 0u) << run.err;
}

TEST(RoomsBinary, ShowsItsNameAndVersion) {
    FILE* out = popen((launch::BuiltServerBinary() + " --version").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string shown;
    char buffer[256];
    while (const size_t n = fread(buffer, 1, sizeof buffer, out))
        shown.append(buffer, n);
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(shown, std::string("runfire-rooms ") + RUNFIRE_VERSION + "\n");
}

}  // namespace
}  // namespace rooms::testing
