// Durability under SIGKILL: a child process writes preferences and reports each write after it returns; the
// parent kills it at a random moment, many times over, and checks that every reported write survived.
#include "platform/storage/preferences.h"

#include "test_support.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace rt {
namespace {

constexpr int kKeys = 8;      // writes cycle over this many keys
constexpr int kRounds = 120;  // children killed
constexpr int kBurst = 60;    // writes per child at most
constexpr int kMaxKillDelayUs = 25000;

// Write number n goes to key n % kKeys with a value made from n, so values only grow. Even keys hold ints, odd
// keys strings; every fourth string is several pages long so that one commit spans many WAL frames.
std::string KeyOf(int sequence) {
    return "key" + std::to_string(sequence % kKeys);
}
bool IsIntKey(int sequence) {
    return (sequence % kKeys) % 2 == 0;
}
std::string StringOf(int sequence) {
    const std::string number = std::to_string(sequence);
    return (sequence % 4 == 1 ? std::string(20000, 'p') : std::string()) + "#" + number;
}
int SequenceOfString(const std::string& value) {
    return std::stoi(value.substr(value.rfind('#') + 1));
}

[[noreturn]] void RunWriter(const std::filesystem::path& file, int firstSequence, int reportFd) {
    Log log;
    Preferences prefs(file, log);
    if (!prefs.IsPersistent() || log.ErrorCount() != 0) _exit(2);
    for (int sequence = firstSequence; sequence < firstSequence + kBurst; ++sequence) {
        const bool ok = IsIntKey(sequence) ? prefs.SetInt(KeyOf(sequence), sequence)
                                           : prefs.SetString(KeyOf(sequence), StringOf(sequence));
        if (!ok) _exit(3);
        // Reported only once the call has returned: from here on the write must survive.
        if (write(reportFd, &sequence, sizeof sequence) != static_cast<ssize_t>(sizeof sequence)) _exit(4);
    }
    _exit(0);
}

// The sequence number stored under a key, or -1 when the key is absent.
int StoredSequence(const Preferences& prefs, int key) {
    const std::string name = "key" + std::to_string(key);
    if (!prefs.HasKey(name)) return -1;
    return key % 2 == 0 ? prefs.GetInt(name, -1) : SequenceOfString(prefs.GetString(name, "#-1"));
}

TEST(PreferencesCrashTest, EveryReportedWriteSurvivesSigkill) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / Preferences::kFileName;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kMaxKillDelayUs);

    std::vector<int> lastReported(kKeys, -1);  // per key, the newest write the child reported
    int nextSequence = 0;
    int killedMidBurst = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(file, nextSequence, fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "writer failed with status " << status;

        int reported = 0;
        int count = 0;
        while (read(fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
            lastReported[reported % kKeys] = reported;
            nextSequence = reported + 1;
            ++count;
        }
        close(fds[0]);
        if (WIFSIGNALED(status) && count > 0) ++killedMidBurst;

        // The write in flight when the child died is nextSequence: it may or may not have landed. Every other
        // key must hold exactly its last reported value.
        Log log(test::CaptureOnly());
        Preferences prefs(file, log);
        ASSERT_TRUE(prefs.IsPersistent());
        ASSERT_EQ(log.ErrorCount(), 0u) << (log.Captured().empty() ? "" : log.Captured().front().text);
        for (int key = 0; key < kKeys; ++key) {
            const int stored = StoredSequence(prefs, key);
            const bool inFlight = nextSequence % kKeys == key && stored == nextSequence;
            ASSERT_TRUE(stored == lastReported[key] || inFlight)
                << "key" << key << " holds " << stored << ", last reported " << lastReported[key];
        }
        // The next child rewrites the in-flight write, so stored values never run ahead of the sequence.
    }
    EXPECT_GT(killedMidBurst, kRounds / 4) << "the kills should mostly land in the middle of a burst";
    for (const std::string& name : test::ListDir(dir.Path()))
        EXPECT_EQ(name.find(".broken-"), std::string::npos);
}

}  // namespace
}  // namespace rt
