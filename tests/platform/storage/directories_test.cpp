// Resolving the data and state directories from an override or the XDG environment.
#include "platform/storage/directories.h"

#include "test_support.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rt {
namespace {

// Sets or clears an environment variable for one test, restoring it afterwards.
class ScopedEnv {
public:
    // The name is kept as a pointer and used again in the destructor, so it must outlive the
    // object; the callers pass literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name(name) {
        // The old value is copied at once, because the setenv below may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) saved = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    // Empty when the variable was not set, which is restored by unsetting it and differs from an
    // empty string.
    std::optional<std::string> saved;
};

TEST(AppDirectoriesTest, ResolvesFromOverrideThenXdgThenHome) {
    test::TempDir dir;
    const std::string root = dir.Path().string();
    struct Case {
        const char* what;
        std::optional<std::string> xdgData;
        std::optional<std::string> xdgState;
        std::optional<std::filesystem::path> dataOverride;
        std::string data;
        std::string state;
    };
    const std::vector<Case> cases = {
        {"override wins", root + "/xd", root + "/xs", dir.Path() / "custom", root + "/custom", root + "/custom/logs"},
        {"xdg", root + "/xd", root + "/xs", std::nullopt, root + "/xd/runfire", root + "/xs/runfire"},
        {"unset xdg", std::nullopt, std::nullopt, std::nullopt, root + "/home/.local/share/runfire",
         root + "/home/.local/state/runfire"},
        {"empty xdg", "", "", std::nullopt, root + "/home/.local/share/runfire", root + "/home/.local/state/runfire"},
        {"relative xdg", "rel/data", "rel/state", std::nullopt, root + "/home/.local/share/runfire",
         root + "/home/.local/state/runfire"},
    };
    // Set for all cases, so the fallback paths land in the temporary directory and not in the real
    // home.
    ScopedEnv home("HOME", root + "/home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are restored at the end of each round, before the next case sets its own.
        ScopedEnv data("XDG_DATA_HOME", c.xdgData);
        ScopedEnv state("XDG_STATE_HOME", c.xdgState);
        const AppDirectories resolved = AppDirectories::Resolve(c.dataOverride, "runfire");
        EXPECT_EQ(resolved.data, c.data);
        EXPECT_EQ(resolved.state, c.state);
        // Nothing else here creates these directories, so Resolve must, and it must accept those
        // left by an earlier case.
        EXPECT_TRUE(std::filesystem::is_directory(resolved.data));
        EXPECT_TRUE(std::filesystem::is_directory(resolved.state));
    }
    // A relative XDG path is passed over like an unset one, so nothing may appear under the
    // working directory.
    EXPECT_FALSE(std::filesystem::exists("rel"));
}

}  // namespace
}  // namespace rt
