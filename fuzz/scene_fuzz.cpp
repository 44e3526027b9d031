// Fuzzes scene loading: the input is a scene file's text. A load must either fail with a LoadError or give a scene
// that runs. An accepted scene runs two frames, is loaded a second time over itself (so that survivors, ended
// objects and references across a switch are exercised) and runs two more; then every scene is closed.
#include "platform/core/builtin.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include "fuzz_folder.h"
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr int kClonesPerInput = 8;

// How many clones the scene under test may still make, so that a template that clones itself stays bounded.
class CloneBudget : public rt::System {
public:
    int left = 0;
};

// A field of every kind that scene data can set, and operations for bindings to name.
class FuzzFields : public rt::Component {
public:
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string text;
    rt::Vec2 point;
    rt::Vec3 offset;
    rt::Color tint;
    std::vector<int> list;
    rt::Ref<rt::GameObject> target;
    rt::Ref<rt::Probe> probe;
    rt::Template spawn;
    rt::Binding onEvent;
    rt::LayerMask mask;

    void OnStart() override {
        if (!spawn.IsSet()) return;
        auto* budget = GetRuntime().GetSystem<CloneBudget>();
        if (!budget || budget->left <= 0) return;
        --budget->left;
        // The load checked every template that a field names, so building one must not fail now.
        try {
            GetRuntime().Clone(spawn, offset, speed);
        } catch (const rt::LoadError& e) {
            std::fprintf(stderr, "clone of a checked template failed: %s\n", e.what());
            std::abort();
        }
    }

    void OnFrame() override {
        if (target) offset = target->transform.Position();
        if (probe) count += probe->frames;
        // Only bindings whose every target is a FuzzFields are invoked: the runtime's own operations load scene
        // files and quit, which a fuzz input must not reach.
        for (const auto& resolved : onEvent.resolved) {
            if (!dynamic_cast<FuzzFields*>(resolved.component.Get())) return;
        }
        onEvent.Invoke(GetRuntime(), OpArgFor());
    }

    void Bump() { ++count; }
    void SetCount(int value) { count = value; }
    void SetSpeed(float value) { speed = value; }
    void SetText(const std::string& value) { text = value; }
    void SetFlag(bool value) { flag = value; }
    void Disable() { SetEnabled(false); }

private:
    [[nodiscard]] rt::OpArg OpArgFor() const { return flag ? rt::OpArg{count} : rt::OpArg{text}; }
};

void RegisterFuzzComponents(rt::Registry& registry) {
    rt::RegisterCore(registry);
    RT_COMPONENT(FuzzFields, RT_FIELD(count), RT_FIELD(speed), RT_FIELD(flag), RT_FIELD(text), RT_FIELD(point),
                 RT_FIELD(offset), RT_FIELD(tint), RT_FIELD(list), RT_FIELD(target), RT_FIELD(probe), RT_FIELD(spawn),
                 RT_FIELD(onEvent), RT_FIELD(mask), RT_OPERATION(Bump), RT_OPERATION(SetCount), RT_OPERATION(SetSpeed),
                 RT_OPERATION(SetText), RT_OPERATION(SetFlag), RT_OPERATION(Disable));
    registry.Layers().Define(8, "Player");
    registry.Layers().Define(9, "Enemy");
    registry.Layers().Define(31, "Ground");
}

using fuzzing::WriteFile;

// The runtime every input is loaded into, over content and data folders made under the temp directory.
class FuzzWorld {
public:
    FuzzWorld() {
        root = fuzzing::MakeFuzzFolder("runfire-scenefuzz");
        const auto content = root / "content";
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates" / "Enemies");
        // Library templates for inputs to name: a plain one, one in a folder, and one naming another.
        WriteFile(content / "templates" / "Bullet.json",
                  R"({"name": "Bullet", "components": [{"type": "FuzzFields", "speed": 9, "target": "@Bullet"}]})");
        WriteFile(content / "templates" / "Enemies" / "Grunt.json",
                  R"({"name": "Grunt", "layer": "Enemy", "children": [{"name": "Gun", "components": [
                      {"type": "FuzzFields", "spawn": "template:Bullet", "target": "@Grunt/Gun"}]}]})");
        WriteFile(content / "templates" / "Broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
        sceneFile = content / "scenes" / "fuzz.json";
        runtime = std::make_unique<rt::Runtime>(rt::RuntimeOptions{content, root / "data", rt::LogOptions{}, 7, {}});
        RegisterFuzzComponents(runtime->GetRegistry());
        budget = &runtime->AddSystem(std::make_unique<CloneBudget>());
        runtime->Scenes().SetTable({{0, "Fuzz", "fuzz.json"}});
        verbose = std::getenv("SCENE_FUZZ_VERBOSE") != nullptr;
    }
    ~FuzzWorld() {
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    FuzzWorld(const FuzzWorld&) = delete;
    FuzzWorld& operator=(const FuzzWorld&) = delete;

    void Run(std::string_view text) {
        WriteFile(sceneFile, text);
        budget->left = kClonesPerInput;
        if (Load()) {
            RunFrames();
            if (Load()) RunFrames();
        }
        runtime->Scenes().CloseAll();
        runtime->GetRegistry().ResetStatics();
    }

private:
    bool Load() {
        try {
            runtime->Scenes().OpenFile(sceneFile);
            return true;
        } catch (const rt::LoadError& e) {
            if (verbose) std::fprintf(stderr, "load failed: %s\n", e.what());
            return false;
        }
    }
    void RunFrames() {
        runtime->RunFrame(1.0 / 60);
        runtime->RunFrame(1.0 / 60);
    }

    std::filesystem::path root;
    std::filesystem::path sceneFile;
    std::unique_ptr<rt::Runtime> runtime;
    CloneBudget* budget = nullptr;
    bool verbose = false;  // SCENE_FUZZ_VERBOSE set: print why each load failed, to read a reproducer
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInputBytes) return 0;
    static FuzzWorld world;
    world.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
