// A headless runtime for tests: temporary folders, a captured log, scenes from JSON text, fixed-length frames.
#pragma once

#include "platform/core/runtime.h"

#include "temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::testing {

class Harness {
public:
    /// `registerExtra` adds the test's own components to the registry; `contentDir`, when given, is used instead
    /// of a fresh temporary content folder (to run the game's own scenes and templates).
    explicit Harness(const std::function<void(Registry&)>& registerExtra = {},
                     const std::filesystem::path& contentDir = {});
    ~Harness();

    [[nodiscard]] Runtime& Rt() { return *runtime; }
    [[nodiscard]] const std::filesystem::path& Content() const { return content; }
    [[nodiscard]] const std::filesystem::path& Data() const { return data; }

    /// Writes a scene file under content/scenes and returns its path.
    std::filesystem::path WriteScene(const std::string& file, std::string_view json);
    /// Writes a template file under content/templates.
    void WriteTemplate(const std::string& name, std::string_view json);
    /// Writes and opens a scene file.
    void Open(std::string_view json, const std::string& file = "test.json");
    /// Runs frames of a fixed real duration.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    /// The error lines logged so far.
    [[nodiscard]] std::vector<std::string> Errors() const;
    /// The object at a path; fails the test when missing.
    [[nodiscard]] GameObject& At(std::string_view path);

private:
    std::filesystem::path root;
    std::filesystem::path content;
    std::filesystem::path data;
    std::unique_ptr<Runtime> runtime;
};

}  // namespace rt::testing
