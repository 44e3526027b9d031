// The main menu's costs: how long `runfire --headless` takes from its start to the first frame of the menu when the
// tutorials are done (the forward through the loading scene included), and what the progress component's save
// rewrites add to one menu frame.
//
// Start-up runs the built binary as a player's machine would (fork and exec, wall time to its exit, manual time);
// the frame cases build the runtime as the application does and time RunFrame alone.
#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "platform/app/app.h"
#include "platform/base/log.h"
#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"

#include "register_game.h"
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef RUNFIRE_CONTENT_DIR
#define RUNFIRE_CONTENT_DIR "content"
#endif
#ifndef RUNFIRE_BINARY
#define RUNFIRE_BINARY "runfire"
#endif

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kMaxFramesToMenu = 600;

// A folder under the temp directory for this process's runs, removed when the program ends.
class BenchFolder {
public:
    BenchFolder() : root(std::filesystem::temp_directory_path() / ("runfire-menu-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Root() const { return root; }

    /// A data folder whose preference store says both tutorials are done, as after a player's first start.
    [[nodiscard]] std::filesystem::path TutorialsDoneDataDir() const {
        const auto data = root / "data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        rt::Log log;
        rt::Preferences prefs(data / rt::Preferences::kFileName, log);
        prefs.SetInt(catalogue::kT12.key, catalogue::kTutorialBothDone);
        return data;
    }

private:
    std::filesystem::path root;
};

// Runs the binary to its exit with its output thrown away; returns the wall time, or a negative value on failure.
double RunGame(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(RUNFIRE_BINARY)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(RUNFIRE_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> HeadlessArgs(const std::filesystem::path& data, const std::filesystem::path& root,
                                      int frames) {
    return {"--headless", "--data-dir",          data.string(), "--log", (root / "run.log").string(),
            "--frames",   std::to_string(frames)};
}

// The number of the first frame that runs in the menu: the smallest frame count whose run ends there.
int FramesToMenu(const BenchFolder& folder, const std::filesystem::path& data) {
    const auto dump = folder.Root() / "dump.json";
    for (int frames = 1; frames <= kMaxFramesToMenu; ++frames) {
        auto args = HeadlessArgs(data, folder.Root(), frames);
        args.insert(args.end(), {"--dump", dump.string()});
        if (RunGame(args) < 0) return -1;
        std::ifstream in(dump);
        const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
        if (!state.is_discarded() && state["scene"]["name"] == catalogue::kMainMenusName) return frames;
    }
    return -1;
}

// Wall time of `runfire --headless --frames N` from a finished-tutorial data folder: N = 1 (start-up and the first
// frame of the opening scene), and N = the first menu frame.
void BM_StartUp(benchmark::State& state, bool toMenu) {
    const BenchFolder folder;
    const auto data = folder.TutorialsDoneDataDir();
    const int frames = toMenu ? FramesToMenu(folder, data) : 1;
    if (frames < 0) {
        state.SkipWithError("the menu was not reached");
        return;
    }
    for (auto _ : state) {
        const double seconds = RunGame(HeadlessArgs(data, folder.Root(), frames));
        if (seconds < 0) {
            state.SkipWithError("runfire failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["frames"] = frames;
}
BENCHMARK_CAPTURE(BM_StartUp, FirstFrame, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, FirstMenuFrame, true)->UseManualTime()->Unit(benchmark::kMillisecond);

enum class Saves { None, UnchangedEveryFrame, ChangedEveryFrame };

// A menu scene as the saves see it: the progress component alone (no saves), with a control size entered (both files
// rewritten each frame with the same bytes, which the files service skips), or with a counter that changes the
// player file's content every frame (a real crash-safe write of it each frame).
std::string MenuScene(Saves saves) {
    std::string components = R"({"type": "SavingNumbers", "activatorDataInt": 0})";
    if (saves == Saves::UnchangedEveryFrame) components = R"({"type": "SavingNumbers", "length": 150, "width": 120})";
    if (saves == Saves::ChangedEveryFrame) {
        components = R"({"type": "SavingNumbers", "length": 150, "width": 120},
                        {"type": "Scene2", "saving": "@Progress:SavingNumbers"})";
    }
    return R"({ "name": ")" + std::string(catalogue::kMainMenusName) +
           R"(", "objects": [ { "name": "Progress", "components": [ )" + components + " ] } ] }";
}

void BM_MenuFrame(benchmark::State& state, Saves saves) {
    const BenchFolder folder;
    const auto data = folder.Root() / "data";
    std::filesystem::create_directories(data);
    const auto scene = folder.Root() / "menu.json";
    std::ofstream(scene) << MenuScene(saves);

    const rt::GameDefinition game = MakeGameDefinition();
    rt::RuntimeOptions options;
    options.contentDir = RUNFIRE_CONTENT_DIR;
    options.dataDir = data;
    options.log.filePath = (folder.Root() / "runfire.log").string();
    rt::Runtime runtime(options);
    rt::AddRuntimeSystems(runtime, rt::RuntimeMode{true, {}});
    rt::RegisterRuntime(runtime.GetRegistry());
    game.registerComponents(runtime.GetRegistry());
    game.setUpRuntime(runtime);
    runtime.Scenes().SetTable(game.scenes);
    runtime.Scenes().OpenFile(scene);
    runtime.RunFrame(kFrameSeconds);  // the start hooks and the first writes

    for (auto _ : state)
        runtime.RunFrame(kFrameSeconds);
    state.counters["errors"] = static_cast<double>(runtime.GetLog().ErrorCount());
}
BENCHMARK_CAPTURE(BM_MenuFrame, NoSaves, Saves::None)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, UnchangedRewrites, Saves::UnchangedEveryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, ChangedRewrites, Saves::ChangedEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
