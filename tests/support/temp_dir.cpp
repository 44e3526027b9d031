/*
 * Makes uniquely named folders and leaves their removal to a GoogleTest listener, which is added
 * on the first call. A folder goes into one of two lists, depending on whether a test is running
 * when it is made. Settling a list empties it, so a folder is handled once, and one mutex guards
 * both lists.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace rt::testing {
namespace {

// Settles the folders of each test as it ends, and those made outside a test as the program ends.
class TempDirCleaner final : public ::testing::EmptyTestEventListener {
public:
    void Add(const std::filesystem::path& dir) {
        const std::scoped_lock lock(mutex);
        // Null in a suite's set-up as well, since no single test is running then.
        const bool inTest = ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
        (inTest ? ofTest : ofProgram).push_back(dir);
    }

    void OnTestEnd(const ::testing::TestInfo& info) override { Settle(ofTest, info.result()->Failed()); }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        // Normally empty by now; anything left is judged by the whole run, as are the folders
        // below, which a single failed test is enough to keep.
        Settle(ofTest, unit.Failed());
        Settle(ofProgram, unit.Failed());
    }

private:
    void Settle(std::vector<std::filesystem::path>& dirs, bool keep) {
        const std::scoped_lock lock(mutex);
        for (const auto& dir : dirs) {
            if (keep) {
                std::fprintf(stderr, "kept the failed test's folder %s\n", dir.c_str());
            } else {
                // With an error code the removal does not throw: a folder that cannot be removed
                // stays.
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        }
        dirs.clear();
    }

    std::mutex mutex;
    std::vector<std::filesystem::path> ofTest;
    std::vector<std::filesystem::path> ofProgram;
};

TempDirCleaner& Cleaner() {
    // GoogleTest owns its listeners and deletes them at exit.
    static TempDirCleaner* const cleaner = [] {
        auto* made = new TempDirCleaner;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *cleaner;
}

}  // namespace

std::filesystem::path MakeTempDir(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
    // real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::filesystem::filesystem_error("mkdtemp", pattern, {errno, std::generic_category()});
    const std::filesystem::path dir = pattern;
    Cleaner().Add(dir);
    return dir;
}

}  // namespace rt::testing
