/*
 * Builds a runtime over folders made for one test, hands it scenes and templates as files on disk,
 * and lets the test run frames and look at the result. The constructor settles the folders first,
 * because the runtime takes their paths in its options; systems and the runtime's own
 * registrations follow, and the test's own come last. Open joins WriteScene with the runtime's
 * loading.
 */
#include "harness.h"

#include "platform/app/app.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rt::testing {

Harness::Harness(const std::function<void(Registry&)>& registerExtra, const std::filesystem::path& contentDir) {
    root = MakeTempDir("runfire-test");
    // With a given contentDir, WriteScene and WriteTemplate write into that very folder, and its
    // "scenes" folder must already exist.
    content = contentDir.empty() ? root / "content" : contentDir;
    data = root / "data";
    if (contentDir.empty()) {
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
    }
    RuntimeOptions options;
    options.contentDir = content;
    options.dataDir = data;
    // Errors() reads the lines captured here.
    options.log.capture = true;
    options.environmentPrefix = "RUNFIRE_";  // the game's, as its definition gives it (src/main.cpp)
    runtime = std::make_unique<Runtime>(options);
    AddRuntimeSystems(*runtime, RuntimeMode{true, {}});
    RegisterRuntime(runtime->GetRegistry());
    if (registerExtra) registerExtra(runtime->GetRegistry());
}

Harness::~Harness() {
    // The registry is reached through the runtime, so its statics are reset while the runtime
    // still exists.
    runtime->GetRegistry().ResetStatics();
    runtime.reset();  // its folder goes with the test's other temporary folders (temp_dir.h)
}

std::filesystem::path Harness::WriteScene(const std::string& file, std::string_view json) {
    const auto path = content / "scenes" / file;
    // The unnamed stream closes at the end of the statement, so the file is complete before Open
    // loads it.
    std::ofstream(path, std::ios::binary) << json;
    return path;
}

void Harness::WriteTemplate(const std::string& name, std::string_view json) {
    const auto path = content / "templates" / (name + ".json");
    // A name may hold folders: "ui/button" becomes templates/ui/button.json.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << json;
}

void Harness::Open(std::string_view json, const std::string& file) {
    runtime->Scenes().OpenFile(WriteScene(file, json));
}

void Harness::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        runtime->RunFrame(dt);
}

std::vector<std::string> Harness::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : runtime->GetLog().Captured()) {
        if (line.error) out.push_back(line.text);
    }
    return out;
}

GameObject& Harness::At(std::string_view path) {
    GameObject* object = runtime->FindPath(path);
    if (!object) throw std::runtime_error("no object at " + std::string(path));
    return *object;
}

}  // namespace rt::testing
