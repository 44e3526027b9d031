#include "platform/app/app.h"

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

#include <CLI/CLI.hpp>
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

struct Options {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> scene;
    int64_t frames = 600;
    double dt = 1.0 / 60.0;
    bool realtime = false;
    uint64_t seed = 1;
    std::optional<std::string> input;
    std::optional<std::string> dump;
    std::optional<std::string> logFile;
    std::vector<std::string> screenshots;
    std::vector<std::string> dumpsAt;
    std::optional<std::string> dumpEvery;
    bool autoplay = false;
    bool verbose = false;
    bool fullscreen = false;
    AdServiceOptions ads;
};

// True when the environment names a display server the window could open on.
bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Opens the game's window; nullptr when no display is named or SDL cannot open one there (the reason in `failure`).
std::unique_ptr<WindowBackend> OpenWindow(std::string& failure, bool fullscreen) {
    if (!DisplayNamed()) return nullptr;
    try {
        return std::make_unique<WindowBackend>("Runfire", fullscreen);
    } catch (const std::exception& e) {
        failure = e.what();
        return nullptr;
    }
}

// The ad service's delays: a finite number of seconds from 0 to kMaxAdSeconds.
CLI::Validator AdSecondsCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double seconds = 0.0;
            if (!CLI::detail::lexical_cast(text, seconds) || !std::isfinite(seconds) || seconds < 0.0 ||
                seconds > kMaxAdSeconds)
                return "must be a number of seconds from 0 to 3600, not \"" + text + "\"";
            return {};
        },
        "SECONDS 0..3600");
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

}  // namespace

int RunApplication(int argc, char** argv, const GameDefinition& game) {
    const auto started = std::chrono::steady_clock::now();
    Options o;
    CLI::App cli{"Runfire: run right, jump the gaps, shoot back."};
    cli.set_version_flag("--version", game.name + " " + game.version, "Show the name and version and exit");
    cli.add_flag("--headless", o.headless, "Run without a window or sound");
    cli.add_option("--data-dir", o.dataDir, "Folder for the preference store and save files");
    cli.add_option("--content-dir", o.contentDir, "Folder with scenes/ and templates/")->check(CLI::ExistingDirectory);
    cli.add_option("--scene", o.scene, "Scene to open: a build index or a scene file");
    cli.add_option("--frames", o.frames, "Frames to run (headless)")->check(CLI::Range(int64_t{0}, int64_t{100000000}));
    cli.add_option("--dt", o.dt, "Real seconds per frame (headless)")->check(CLI::Range(1e-4, 1.0));
    cli.add_flag("--realtime", o.realtime, "Pace headless frames to real time (for runs that talk to a room server)");
    cli.add_option("--seed", o.seed, "Seed of the shared random generator");
    cli.add_option("--input", o.input, "Input script (JSON list of timed actions)")->check(CLI::ExistingFile);
    cli.add_option("--dump", o.dump, "Write the state dump here on exit");
    cli.add_option("--log", o.logFile, "Log file (default: runfire.log in the state folder)");
    cli.add_option("--screenshot", o.screenshots, "FRAME:FILE.png: render that frame to a PNG (may repeat)");
    cli.add_option("--dump-at", o.dumpsAt, "FRAME:FILE.json: write the state dump after that frame (may repeat)");
    cli.add_option("--dump-every", o.dumpEvery,
                   "FRAMES:FILE.json: rewrite the state dump every FRAMES frames (what a watching test reads)");
    cli.add_flag("--autoplay", o.autoplay, "Let the built-in bot play");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window filling the desktop (F11 or Alt+Enter toggles it)");
    cli.add_flag("--verbose", o.verbose, "Also write the log to the console");
    std::string adsFail = AdFailureName(o.ads.fail);
    cli.add_option("--ads-fill-seconds", o.ads.fillSeconds, "Real seconds until an ad load fills")
        ->check(AdSecondsCheck());
    cli.add_option("--ads-fail", adsFail, "What the local ad provider fails: none, load or show")
        ->check(CLI::IsMember({"none", "load", "show"}));
    cli.add_option("--ads-countdown", o.ads.countdownSeconds,
                   "Real seconds an ad runs before it can be closed with its reward")
        ->check(AdSecondsCheck());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    o.ads.fail = ParseAdFailure(adsFail).value_or(AdFailure::None);  // checked above
    std::vector<ScreenshotOption> screenshots;
    for (const std::string& text : o.screenshots) {
        auto parsed = ParseScreenshotOption(text);
        if (const auto* reason = std::get_if<std::string>(&parsed)) {
            std::cerr << "runfire: " << *reason << '\n';
            return 2;
        }
        screenshots.push_back(std::get<ScreenshotOption>(parsed));
    }
    std::map<int64_t, std::vector<std::string>> dumpsAt;  // by frame
    for (const std::string& text : o.dumpsAt) {
        auto parsed = ParseDumpAtOption(text);
        if (const auto* reason = std::get_if<std::string>(&parsed)) {
            std::cerr << "runfire: " << *reason << '\n';
            return 2;
        }
        const auto& option = std::get<FrameFileOption>(parsed);
        dumpsAt[option.frame].push_back(option.file);
    }
    std::optional<FrameFileOption> dumpEvery;
    if (o.dumpEvery) {
        auto parsed = ParseDumpEveryOption(*o.dumpEvery);
        if (const auto* reason = std::get_if<std::string>(&parsed)) {
            std::cerr << "runfire: " << *reason << '\n';
            return 2;
        }
        dumpEvery = std::get<FrameFileOption>(parsed);
    }
    if (o.autoplay && !game.makeAutoplay) {
        std::cerr << "runfire: --autoplay: this game has no bot\n";
        return 2;
    }
    const bool framesGiven = cli.count("--frames") > 0;

    RuntimeOptions options;
    AppDirectories dirs;
    try {
        dirs = AppDirectories::Resolve(o.dataDir ? std::optional<std::filesystem::path>(*o.dataDir) : std::nullopt);
    } catch (const std::exception& e) {
        std::cerr << "runfire: " << e.what() << '\n';
        return 2;
    }
    if (auto problem = FolderCheck(dirs, o.dataDir.has_value(), o.logFile)) {
        std::cerr << "runfire: " << *problem << '\n';
        return 2;
    }
    auto content = LocateContent({o.contentDir ? std::optional<std::filesystem::path>(*o.contentDir) : std::nullopt,
                                  RunningExecutable(), game.name, game.builtInContentDir});
    if (const auto* reason = std::get_if<std::string>(&content)) {
        std::cerr << game.name << ": " << *reason << '\n';
        return 1;
    }
    options.contentDir = std::get<std::filesystem::path>(content);
    options.dataDir = dirs.data;
    options.log.filePath = LogFilePath(dirs, o.logFile);
    options.log.console = o.verbose;

    // The window opens before the runtime is built, so every module knows whether it runs headless.
    std::string windowFailure;
    std::unique_ptr<WindowBackend> window = o.headless ? nullptr : OpenWindow(windowFailure, o.fullscreen);
    if (!o.headless && !window) std::cerr << "runfire: no display; running headless\n";
    // Headless runs repeat themselves (seed 1 unless given); a player's window draws a fresh seed each start, so two
    // players on one machine do not make the same "random" choices, such as the same spawn point.
    options.seed = (window && cli.count("--seed") == 0) ? std::random_device{}() : o.seed;

    Runtime runtime(options);
    runtime.GetLog().Info("content from " + options.contentDir.string());
    if (!windowFailure.empty()) runtime.GetLog().Info("the window did not open: " + windowFailure);
    const bool windowed = window != nullptr;
    RuntimeMode mode;
    mode.headless = !windowed;
    if (o.autoplay) mode.makeDriver = game.makeAutoplay;
    mode.ads = o.ads;
    AddRuntimeSystems(runtime, mode);
    Graphics& graphics = *runtime.GetSystem<Graphics>();
    if (window) {
        runtime.GetLog().Info("the window draws with the " + window->RendererName() + " renderer, at most " +
                              NumberText(1.0 / window->ShortestFrameSeconds()) + " frames a second");
        graphics.SetDisplay(std::move(window));
    }
    try {
        for (const ScreenshotOption& shot : screenshots)
            graphics.RequestScreenshot(shot.frame, shot.file);
    } catch (const std::exception& e) {
        std::cerr << "runfire: cannot take screenshots: " << e.what() << '\n';
        return 1;
    }
    RegisterRuntime(runtime.GetRegistry());
    if (game.registerComponents) game.registerComponents(runtime.GetRegistry());
    if (game.setUpRuntime) game.setUpRuntime(runtime);
    // A window plays sound: synthesise the clips now, so that the first shot does not stall a frame.
    if (windowed) runtime.GetSystem<AudioMixer>()->Clips().SynthesiseAll();
    runtime.Scenes().SetTable(game.scenes);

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
        return 1;
    }

    // Writes the dumps due after `framesRun` frames; false when one cannot be written.
    bool dumpFailed = false;
    const auto writeDueDumps = [&](int64_t framesRun) {
        if (dumpEvery && framesRun % dumpEvery->frame == 0 && !WriteDump(dumpEvery->file, AppDump(runtime, started))) {
            std::cerr << "runfire: cannot write the state dump to " << dumpEvery->file << '\n';
            return false;
        }
        auto due = dumpsAt.find(framesRun);
        if (due == dumpsAt.end()) return true;
        for (const std::string& file : due->second) {
            if (!WriteDump(file, AppDump(runtime, started))) {
                std::cerr << "runfire: cannot write the state dump to " << file << '\n';
                return false;
            }
        }
        dumpsAt.erase(due);
        return true;
    };
    if (windowed) {
        RunWindowed(runtime, framesGiven ? std::optional<int64_t>(o.frames) : std::nullopt, [&](int64_t framesRun) {
            if (!writeDueDumps(framesRun)) dumpFailed = true;
        });
        if (dumpFailed) return 1;
    } else {
        // The network clock is real time: a headless peer in a room paces its frames to it.
        auto next = std::chrono::steady_clock::now();
        const auto frameLength =
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(o.dt));
        for (int64_t frame = 0; frame < o.frames && !runtime.QuitRequested(); ++frame) {
            runtime.RunFrame(o.dt);
            if (!writeDueDumps(frame + 1)) return 1;
            if (o.realtime) {
                next += frameLength;
                std::this_thread::sleep_until(next);
            }
        }
    }
    int status = 0;
    for (const std::string& error : graphics.ScreenshotErrors()) {
        std::cerr << "runfire: " << error << '\n';
        status = 1;
    }
    if (!dumpsAt.empty()) {
        std::cerr << "runfire: the run ended at frame " << runtime.GetClock().FrameCount()
                  << " before every --dump-at frame\n";
        status = 1;
    }
    if (graphics.PendingScreenshots() > 0) {
        std::cerr << "runfire: the run ended at frame " << runtime.GetClock().FrameCount()
                  << " before every --screenshot frame\n";
        status = 1;
    }

    if (o.dump && !WriteDump(*o.dump, AppDump(runtime, started))) {
        std::cerr << "runfire: cannot write the state dump to " << *o.dump << '\n';
        return 1;
    }
    return status;
}

}  // namespace rt
