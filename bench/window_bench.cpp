// The cost of a window frame: the easy run played by the bot in a real window on an X server of the bench's own
// (Xvfb), in milliseconds per frame, with the renderer the game chooses and with each renderer forced, at the
// quality the game starts with and at each level; beside it the off-screen frame of the same scene.
//
//     window_bench [--frames N] [--warmup N] [--game-core C] [--x-core C] [--only NAME]
//
// The game runs in this process, pinned to one core; Xvfb on another. Every frame is 1/60 s of game time, so each
// configuration plays the same frames; only RunFrame is timed (input, update, drawing and presenting).
#include "catalogue/scenes.h"
#include "platform/app/app.h"
#include "platform/core/runtime.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"
#include "platform/render/window_backend.h"

#include "register_game.h"
#include "x_session.h"
#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef RUNFIRE_CONTENT_DIR
#define RUNFIRE_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;

enum class Target { Window, Offscreen };

struct Config {
    std::string name;
    Target target;
    std::string driver;          // SDL_RENDER_DRIVER for the window; empty: the game's own choice
    std::optional<int> quality;  // empty: the level the game starts with
};

std::vector<Config> Configs() {
    std::vector<Config> configs{{"window, game's choice, start level", Target::Window, "", std::nullopt}};
    for (const char* driver : {"opengl", "software"}) {
        for (int level = 0; level < static_cast<int>(rt::QualityLevels().size()); ++level)
            configs.push_back({std::string("window, ") + driver + ", " + std::string(rt::QualityLevels()[level].name),
                               Target::Window, driver, level});
    }
    for (int level = 0; level < static_cast<int>(rt::QualityLevels().size()); ++level)
        configs.push_back(
            {"off-screen, " + std::string(rt::QualityLevels()[level].name), Target::Offscreen, "", level});
    return configs;
}

bool Pin(pid_t pid, int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return sched_setaffinity(pid, sizeof set, &set) == 0;
}

struct Figures {
    double meanMs = 0.0;
    double medianMs = 0.0;
    double p95Ms = 0.0;
    std::string renderer;
    std::string level;
};

// Plays the easy run with the bot for warm-up + frames frames and times the last `frames`.
Figures Measure(const Config& config, const fs::path& data, int warmup, int frames) {
    fs::remove_all(data);
    fs::create_directories(data);
    if (config.driver.empty()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        unsetenv("SDL_RENDER_DRIVER");
    } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, config.driver.c_str());
    }
    // The frame's cost, not the display's pace.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const rt::GameDefinition game = MakeGameDefinition();
    rt::RuntimeOptions options;
    options.contentDir = RUNFIRE_CONTENT_DIR;
    options.dataDir = data;
    options.log.filePath = (data / "runfire.log").string();
    Figures figures;
    std::unique_ptr<rt::RenderBackend> display;
    if (config.target == Target::Window) {
        auto window = std::make_unique<rt::WindowBackend>("Runfire");
        figures.renderer = window->RendererName();
        display = std::move(window);
    } else {
        display = std::make_unique<rt::OffscreenBackend>();
        figures.renderer = "off-screen software";
    }
    rt::Runtime runtime(options);
    rt::RuntimeMode mode;
    mode.headless = config.target != Target::Window;
    mode.makeDriver = game.makeAutoplay;
    rt::AddRuntimeSystems(runtime, mode);
    rt::Graphics& graphics = *runtime.GetSystem<rt::Graphics>();
    graphics.SetDisplay(std::move(display));
    if (config.quality) graphics.SetQualityLevel(*config.quality);
    figures.level = graphics.QualityNames()[static_cast<size_t>(graphics.QualityLevel())];
    rt::RegisterRuntime(runtime.GetRegistry());
    game.registerComponents(runtime.GetRegistry());
    game.setUpRuntime(runtime);
    runtime.Scenes().SetTable(game.scenes);
    runtime.Scenes().Open(catalogue::kMainGame);

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int frame = 0; frame < warmup + frames && !runtime.QuitRequested(); ++frame) {
        const auto start = Clock::now();
        runtime.RunFrame(kFrameSeconds);
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (frame >= warmup) ms.push_back(spent);
    }
    if (ms.empty()) return figures;
    double sum = 0.0;
    for (double m : ms)
        sum += m;
    figures.meanMs = sum / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    figures.medianMs = ms[ms.size() / 2];
    figures.p95Ms = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Milliseconds per window frame of the easy run under Xvfb, per renderer and quality level"};
    int frames = 600;
    int warmup = 120;
    int gameCore = 1;
    int xCore = 2;
    std::string only;
    app.add_option("--frames", frames, "timed frames per configuration")->check(CLI::Range(1, 100000));
    app.add_option("--warmup", warmup, "untimed frames first")->check(CLI::Range(0, 100000));
    app.add_option("--game-core", gameCore, "core the game runs on")->check(CLI::Range(0, CPU_SETSIZE - 1));
    app.add_option("--x-core", xCore, "core Xvfb runs on")->check(CLI::Range(0, CPU_SETSIZE - 1));
    app.add_option("--only", only, "run only the configurations whose name contains this text");
    CLI11_PARSE(app, argc, argv);

    if (const std::string missing = rt::testing::MissingWindowTools(); missing.find("Xvfb") != std::string::npos) {
        std::cerr << "window_bench: Xvfb is not installed\n";
        return 1;
    }
    const fs::path data = fs::temp_directory_path() / ("runfire-window-bench-" + std::to_string(getpid()));
    int status = 0;
    try {
        rt::testing::XServer x;
        if (!Pin(x.Pid(), xCore) || !Pin(0, gameCore)) {
            std::cerr << "window_bench: cannot pin to cores " << gameCore << " and " << xCore << "\n";
            return 1;
        }
        setenv("DISPLAY", x.Display().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::printf("game on core %d, Xvfb on core %d; %d frames after %d of warm-up\n", gameCore, xCore, frames,
                    warmup);
        std::printf("%-40s %-44s %-7s %8s %8s %8s\n", "configuration", "renderer", "level", "mean ms", "median", "p95");
        for (const Config& config : Configs()) {
            if (!only.empty() && config.name.find(only) == std::string::npos) continue;
            const Figures f = Measure(config, data, warmup, frames);
            std::printf("%-40s %-44s %-7s %8.2f %8.2f %8.2f\n", config.name.c_str(), f.renderer.c_str(),
                        f.level.c_str(), f.meanMs, f.medianMs, f.p95Ms);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "window_bench: " << e.what() << "\n";
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
    return status;
}
