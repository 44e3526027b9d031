// Fuzzes the input-script reader: the input is a script file's text (`--input`). Reading must either fail with a
// LoadError or give a script that plays: an accepted script runs its first frames over a small scene of controls
// (buttons, a slider, a text field, a list) wired to a component of its own, where every action is played or
// refused with a logged reason. Frames past the first ones are never reached, so a script of late actions is cheap.
#include "platform/app/input_script.h"
#include "platform/app/runtime_setup.h"
#include "platform/base/error.h"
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

namespace {

constexpr size_t kMaxInputBytes = 16 * 1024;
constexpr int kFrames = 40;

// What the scene's controls call, and operations for "call" actions to name; none reaches the runtime's own
// operations (scene loads, quitting), which a fuzz input must not.
class FuzzTarget : public rt::Component {
public:
    int count = 0;
    std::string text;

    void Bump() { ++count; }
    void SetCount(int value) { count = value; }
    void SetText(const std::string& value) { text = value; }
    void SetFloat(float value) { count = static_cast<int>(value); }
};

constexpr const char* kScene = R"json({"name": "Fuzz", "objects": [
  {"name": "Target", "components": [{"type": "FuzzTarget"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "RectTransform", "position": [0, -200], "size": [200, 60]},
                                    {"type": "Button", "onClick": "@Target:FuzzTarget.Bump"}]},
    {"name": "Volume", "components": [{"type": "RectTransform", "position": [0, -100], "size": [300, 40]},
                                      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
                                       "onValueChanged": "@Target:FuzzTarget.SetFloat"}]},
    {"name": "Quality", "components": [{"type": "RectTransform", "position": [-400, -200], "size": [200, 50]},
                                       {"type": "Dropdown", "options": ["Low", "Medium", "High"],
                                        "onValueChanged": "@Target:FuzzTarget.SetCount"}]},
    {"name": "Name", "components": [{"type": "RectTransform", "position": [0, 260], "size": [300, 50]},
                                    {"type": "InputField"}]}]}]})json";

using fuzzing::WriteFile;

// The headless runtime every script plays in, over content and data folders made under the temp directory.
class FuzzWorld {
public:
    FuzzWorld() {
        root = fuzzing::MakeFuzzFolder("runfire-scriptfuzz");
        const auto content = root / "content";
        std::filesystem::create_directories(content / "scenes");
        WriteFile(content / "scenes" / "fuzz.json", kScene);
        scriptFile = root / "script.json";
        verbose = std::getenv("SCRIPT_FUZZ_VERBOSE") != nullptr;
    }
    ~FuzzWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    FuzzWorld(const FuzzWorld&) = delete;
    FuzzWorld& operator=(const FuzzWorld&) = delete;

    void Run(std::string_view text) {
        WriteFile(scriptFile, text);
        // A fresh runtime for every script, so that its frames count from the start as in a real run.
        rt::Runtime runtime(rt::RuntimeOptions{root / "content", root / "data", rt::LogOptions{}, 7, {}});
        rt::Registry& registry = runtime.GetRegistry();
        rt::RegisterRuntime(registry);
        RT_COMPONENT(FuzzTarget, RT_FIELD(count), RT_FIELD(text), RT_OPERATION(Bump), RT_OPERATION(SetCount),
                     RT_OPERATION(SetText), RT_OPERATION(SetFloat));
        rt::AddRuntimeSystems(runtime, rt::RuntimeMode{});
        runtime.Scenes().SetTable({{0, "Fuzz", "fuzz.json"}});
        try {
            runtime.GetSystem<rt::InputScript>()->Load(scriptFile);
        } catch (const rt::LoadError& e) {
            if (verbose) std::fprintf(stderr, "script refused: %s\n", e.what());
            return;
        }
        runtime.Scenes().Open(0);
        for (int i = 0; i < kFrames; ++i)
            runtime.RunFrame(1.0 / 60);
        runtime.Scenes().CloseAll();
        runtime.GetRegistry().ResetStatics();
    }

private:
    std::filesystem::path root;
    std::filesystem::path scriptFile;
    bool verbose = false;  // SCRIPT_FUZZ_VERBOSE set: print why each script was refused, to read a reproducer
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInputBytes) return 0;
    static FuzzWorld world;
    world.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
