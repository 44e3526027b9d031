// Temporary folders for tests: removed once the test that made them passes, kept (and named) when it fails.
#pragma once

#include <filesystem>
#include <string>

namespace rt::testing {

/// A fresh empty folder under the system's temporary folder. Made inside a test, it is removed when that test
/// passes; made outside one (a suite's set-up), when the program ends without a failure. A failed run keeps it
/// and prints its path, to look at what the test left.
[[nodiscard]] std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace rt::testing
