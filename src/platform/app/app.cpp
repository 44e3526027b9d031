#include "platform/app/app.h"

#include "platform/app/command_line.h"
#include "platform/app/content_location.h"
#include "platform/app/folder_check.h"
#include "platform/app/input_script.h"
#include "platform/app/runtime_setup.h"
#include "platform/app/screenshot_option.h"
#include "platform/app/window_loop.h"
#include "platform/audio/audio_mixer.h"
#include "platform/base/number_text.h"
#include "platform/core/dump.h"
#include "platform/core/runtime.h"
#include "platform/render/graphics.h"
#include "platform/render/window_backend.h"
#include "platform/storage/directories.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace rt {

namespace {

// True when the environment names a display server the window could open on.
bool DisplayNamed() {
#ifdef __EMSCRIPTEN__
    return true;  // a page always has its canvas
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Opens the game's window; nullptr when no display is named or SDL cannot open one there (the reason in `failure`).
std::unique_ptr<WindowBackend> OpenWindow(std::string& failure, const std::string& title, bool fullscreen) {
    if (!DisplayNamed()) return nullptr;
    try {
        return std::make_unique<WindowBackend>(title, fullscreen);
    } catch (const std::exception& e) {
        failure = e.what();
        return nullptr;
    }
}

bool IsIndex(const std::string& text) {
    return !text.empty() && text.size() < 4 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Writes the dump next to its final name, then renames it, so a reader never sees half a file.
bool WriteDump(const std::string& path, const nlohmann::json& state) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << state.dump(1) << '\n';
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// The state dump with what this process has spent so far: "process": {"wallSeconds", "cpuSeconds"} (user and
// system time), so that benchmarks can tell a client's frame cost from its paced frame rate.
nlohmann::json AppDump(Runtime& runtime, std::chrono::steady_clock::time_point started) {
    nlohmann::json state = DumpState(runtime);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    state["process"] = {
        {"wallSeconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()},
        {"cpuSeconds", seconds(usage.ru_utime) + seconds(usage.ru_stime)}};
    return state;
}

// The runtime a run plays in, with the game's systems, components and scene table.
struct BuiltRuntime {
    std::unique_ptr<Runtime> runtime;
    bool windowed = false;  // it draws into a window (else it runs headless)
};

// Builds the runtime; the exit code instead when the folders, the content or the screenshots cannot be used (its
// reason already shown).
std::variant<BuiltRuntime, int> BuildRuntime(const CommandLine& o, const GameDefinition& game) {
    const std::string program = game.name + ": ";
    AppDirectories dirs;
    try {
        dirs = AppDirectories::Resolve(o.dataDir ? std::optional<std::filesystem::path>(*o.dataDir) : std::nullopt,
                                       game.dataFolder);
    } catch (const std::exception& e) {
        std::cerr << program << e.what() << '\n';
        return 2;
    }
    if (auto problem = FolderCheck(dirs, o.dataDir.has_value(), o.logFile, game.name)) {
        std::cerr << program << *problem << '\n';
        return 2;
    }
    auto content = LocateContent({o.contentDir ? std::optional<std::filesystem::path>(*o.contentDir) : std::nullopt,
                                  RunningExecutable(), game.name, game.builtInContentDir});
    if (const auto* reason = std::get_if<std::string>(&content)) {
        std::cerr << program << *reason << '\n';
        return 1;
    }
    RuntimeOptions options;
    options.contentDir = std::get<std::filesystem::path>(content);
    options.dataDir = dirs.data;
    options.environmentPrefix = game.environmentPrefix;
    options.log.filePath = LogFilePath(dirs, o.logFile, game.name);
    options.log.console = o.verbose;

    // The window opens before the runtime is built, so every module knows whether it runs headless.
    std::string windowFailure;
    std::unique_ptr<WindowBackend> window = o.headless ? nullptr : OpenWindow(windowFailure, game.title, o.fullscreen);
    if (!o.headless && !window) std::cerr << program << "no display; running headless\n";
    // Headless runs repeat themselves (seed 1 unless given); a player's window draws a fresh seed each start, so two
    // players on one machine do not make the same "random" choices, such as the same spawn point.
    options.seed = (window && !o.seedGiven) ? std::random_device{}() : o.seed;

    auto runtime = std::make_unique<Runtime>(options);
    runtime->GetLog().Info("content from " + options.contentDir.string());
    if (!windowFailure.empty()) runtime->GetLog().Info("the window did not open: " + windowFailure);
    const bool windowed = window != nullptr;
    RuntimeMode mode;
    mode.headless = !windowed;
    if (o.autoplay) mode.makeDriver = game.makeAutoplay;
    mode.ads = o.ads;
    AddRuntimeSystems(*runtime, mode);
    Graphics& graphics = *runtime->GetSystem<Graphics>();
    if (window) {
        runtime->GetLog().Info("the window draws with the " + window->RendererName() + " renderer, at most " +
                               NumberText(1.0 / window->ShortestFrameSeconds()) + " frames a second");
        graphics.SetDisplay(std::move(window));
    }
    try {
        for (const ScreenshotOption& shot : o.screenshots)
            graphics.RequestScreenshot(shot.frame, shot.file);
    } catch (const std::exception& e) {
        std::cerr << program << "cannot take screenshots: " << e.what() << '\n';
        return 1;
    }
    RegisterRuntime(runtime->GetRegistry());
    if (game.registerComponents) game.registerComponents(runtime->GetRegistry());
    if (game.setUpRuntime) game.setUpRuntime(*runtime);
    // A window plays sound: synthesise the clips now, so that the first shot does not stall a frame.
    if (windowed) runtime->GetSystem<AudioMixer>()->Clips().SynthesiseAll();
    runtime->Scenes().SetTable(game.scenes);
    return BuiltRuntime{std::move(runtime), windowed};
}

// Loads the input script and opens the first scene; false when one fails to load (its line already shown).
bool OpenFirstScene(Runtime& runtime, const CommandLine& o, const GameDefinition& game) {
    try {
        if (o.input) runtime.GetSystem<InputScript>()->Load(*o.input);
        if (!o.scene) {
            runtime.Scenes().Open(game.firstScene);
        } else if (IsIndex(*o.scene)) {
            runtime.Scenes().Open(std::stoi(*o.scene));
        } else {
            runtime.Scenes().OpenFile(*o.scene);
        }
    } catch (const LoadError& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    return true;
}

// The state dumps a run writes as it goes: every so many frames, and after the frames --dump-at names.
class RunDumps {
public:
    RunDumps(const CommandLine& o, const GameDefinition& game, std::chrono::steady_clock::time_point started)
        : every(o.dumpEvery), dueAt(o.dumpsAt), program(game.name + ": "), started(started) {}

    /// Writes the dumps due after `framesRun` frames; false when one cannot be written (said on stderr).
    bool AfterFrame(Runtime& runtime, int64_t framesRun) {
        if (every && framesRun % every->frame == 0 && !Write(runtime, every->file)) return false;
        auto due = dueAt.find(framesRun);
        if (due == dueAt.end()) return true;
        for (const std::string& file : due->second) {
            if (!Write(runtime, file)) return false;
        }
        dueAt.erase(due);
        return true;
    }
    /// Writes the dump of the run's end.
    bool Write(Runtime& runtime, const std::string& file) {
        if (WriteDump(file, AppDump(runtime, started))) return true;
        std::cerr << program << "cannot write the state dump to " << file << '\n';
        return false;
    }
    /// True while a --dump-at frame has not been reached.
    [[nodiscard]] bool Pending() const { return !dueAt.empty(); }

private:
    std::optional<FrameFileOption> every;
    std::map<int64_t, std::vector<std::string>> dueAt;
    std::string program;
    std::chrono::steady_clock::time_point started;
};

// Runs the frames in the window until it closes or the frame count given ends; false when a dump failed.
bool RunInWindow(Runtime& runtime, const CommandLine& o, RunDumps& dumps) {
    bool dumpFailed = false;
    RunWindowed(runtime, o.framesGiven ? std::optional<int64_t>(o.frames) : std::nullopt, [&](int64_t framesRun) {
        if (!dumps.AfterFrame(runtime, framesRun)) dumpFailed = true;
    });
    return !dumpFailed;
}

// Runs the frames without a window, each of --dt seconds; false when a dump failed.
bool RunHeadless(Runtime& runtime, const CommandLine& o, RunDumps& dumps) {
    // The network clock is real time: a headless peer in a room paces its frames to it.
    auto next = std::chrono::steady_clock::now();
    const auto frameLength =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(o.dt));
    for (int64_t frame = 0; frame < o.frames && !runtime.QuitRequested(); ++frame) {
        runtime.RunFrame(o.dt);
        if (!dumps.AfterFrame(runtime, frame + 1)) return false;
        if (o.realtime) {
            next += frameLength;
            std::this_thread::sleep_until(next);
        }
    }
    return true;
}

// What the run could not do (screenshots, dumps whose frame never came) and the final dump: the exit code.
int Report(Runtime& runtime, const CommandLine& o, RunDumps& dumps, const GameDefinition& game) {
    const std::string program = game.name + ": ";
    Graphics& graphics = *runtime.GetSystem<Graphics>();
    int status = 0;
    for (const std::string& error : graphics.ScreenshotErrors()) {
        std::cerr << program << error << '\n';
        status = 1;
    }
    if (dumps.Pending()) {
        std::cerr << program << "the run ended at frame " << runtime.GetClock().FrameCount()
                  << " before every --dump-at frame\n";
        status = 1;
    }
    if (graphics.PendingScreenshots() > 0) {
        std::cerr << program << "the run ended at frame " << runtime.GetClock().FrameCount()
                  << " before every --screenshot frame\n";
        status = 1;
    }
    if (o.dump && !dumps.Write(runtime, *o.dump)) return 1;
    return status;
}

}  // namespace

int RunApplication(int argc, char** argv, const GameDefinition& game) {
    const auto started = std::chrono::steady_clock::now();
    auto parsed = ParseCommandLine(argc, argv, game);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const CommandLine& o = std::get<CommandLine>(parsed);

    auto built = BuildRuntime(o, game);
    if (const int* exitCode = std::get_if<int>(&built)) return *exitCode;
    Runtime& runtime = *std::get<BuiltRuntime>(built).runtime;
    if (!OpenFirstScene(runtime, o, game)) return 1;

    RunDumps dumps(o, game, started);
    if (!(std::get<BuiltRuntime>(built).windowed ? RunInWindow(runtime, o, dumps) : RunHeadless(runtime, o, dumps)))
        return 1;
    return Report(runtime, o, dumps, game);
}

}  // namespace rt
