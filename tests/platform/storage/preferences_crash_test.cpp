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

// Kills children at random moments, up to kMaxKillDelayUs after they start; the seed is kept for the failure trace.
class RandomKiller {
public:
    const unsigned seed = std::random_device{}();

    /// Waits a random moment, kills the child and reaps it: its wait status, or -1 when it could not be reaped.
    int Kill(pid_t child) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        return waitpid(child, &status, 0) == child ? status : -1;
    }

private:
    std::mt19937 random{seed};
    std::uniform_int_distribution<int> delay{0, kMaxKillDelayUs};
};

TEST(PreferencesCrashTest, EveryReportedWriteSurvivesSigkill) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / Preferences::kFileName;
    RandomKiller killer;
    SCOPED_TRACE("seed " + std::to_string(killer.seed));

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
        const int status = killer.Kill(child);
        ASSERT_NE(status, -1);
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

// A batch under SIGKILL: each write moves one unit from "coin" to "spent" together with a page-spanning string, so a
// commit covers many WAL frames. Whatever moment the kill lands on, the two numbers add up and the string belongs
// to the same batch.
constexpr int32_t kBatchTotal = 100000;

[[noreturn]] void RunBatchWriter(const std::filesystem::path& file) {
    Log log;
    Preferences prefs(file, log);
    if (!prefs.IsPersistent() || log.ErrorCount() != 0) _exit(2);
    for (int32_t spent = prefs.GetInt("spent", 0) + 1; spent <= kBatchTotal; ++spent) {
        const std::string tag = std::string(spent % 2 == 0 ? 20000 : 10, 'p') + "#" + std::to_string(spent);
        if (!prefs.SetAll({{"coin", kBatchTotal - spent}, {"spent", spent}, {"tag", tag}})) _exit(3);
    }
    _exit(0);
}

TEST(PreferencesCrashTest, ABatchIsWhollyStoredOrNotAtAllUnderSigkill) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / Preferences::kFileName;
    RandomKiller killer;
    SCOPED_TRACE("seed " + std::to_string(killer.seed));
    int32_t lastSpent = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) RunBatchWriter(file);
        const int status = killer.Kill(child);
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended with status " << status;

        Log log(test::CaptureOnly());
        Preferences prefs(file, log);
        ASSERT_TRUE(prefs.IsPersistent());
        ASSERT_EQ(log.ErrorCount(), 0u) << (log.Captured().empty() ? "" : log.Captured().front().text);
        const int32_t spent = prefs.GetInt("spent", 0);
        EXPECT_GE(spent, lastSpent);
        lastSpent = spent;
        if (spent == 0) continue;  // killed before its first commit
        ASSERT_EQ(prefs.GetInt("coin", -1) + spent, kBatchTotal);
        const std::string tag = prefs.GetString("tag", "");
        ASSERT_EQ(tag.substr(tag.rfind('#') + 1), std::to_string(spent));
    }
    EXPECT_GT(lastSpent, kRounds) << "the writers should commit many batches between kills";
}

}  // namespace
}  // namespace rt
