// Pictures of the run scenes and the main menu at every quality level, and their comparison with an earlier set:
// what keeps the look of each level while the drawing underneath changes.
//
//     look_shots shoot DIR              # writes DIR/<scene>-f<frame>-<level>.png
//     look_shots compare BEFORE AFTER   # per picture: pixels differing by more than 8 levels in a channel
//
// The run scenes are played by the bot (seed 1, 1/60 s frames), the menu is left alone; each chosen frame is drawn
// off-screen once per level from the same state. compare exits with 1 when a picture differs in more than 1% of its
// pixels, or is missing.
#include "platform/app/app.h"
#include "platform/core/runtime.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"
#include "platform/render/sdl_handles.h"

#include "register_game.h"
#include <CLI/CLI.hpp>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef RUNFIRE_CONTENT_DIR
#define RUNFIRE_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kChannelTolerance = 8;
constexpr double kPixelShareAllowed = 0.01;

struct Shot {
    int scene;
    bool autoplay;
    std::vector<int> frames;
};

// The menu, and the three runs at their start, in play and late in the minute.
const std::vector<Shot> kShots{
    {3, false, {30}},
    {4, true, {30, 300, 1200}},
    {5, true, {30, 300, 1200}},
    {6, true, {30, 300, 1200}},
};

std::string ShotName(int scene, int frame, std::string_view level) {
    return "scene" + std::to_string(scene) + "-f" + std::to_string(frame) + "-" + std::string(level) + ".png";
}

int Shoot(const fs::path& out) {
    fs::create_directories(out);
    const fs::path data = fs::temp_directory_path() / ("runfire-look-shots-" + std::to_string(getpid()));
    rt::OffscreenBackend backend;
    int failures = 0;
    for (const Shot& shot : kShots) {
        fs::remove_all(data);
        fs::create_directories(data);
        const rt::GameDefinition game = MakeGameDefinition();
        rt::RuntimeOptions options;
        options.contentDir = RUNFIRE_CONTENT_DIR;
        options.dataDir = data;
        options.log.filePath = (data / "runfire.log").string();
        rt::Runtime runtime(options);
        rt::AddRuntimeSystems(runtime, rt::RuntimeMode{true, shot.autoplay ? game.makeAutoplay : nullptr});
        rt::RegisterRuntime(runtime.GetRegistry());
        game.registerComponents(runtime.GetRegistry());
        game.setUpRuntime(runtime);
        runtime.Scenes().SetTable(game.scenes);
        runtime.Scenes().Open(shot.scene);
        int frame = 0;
        for (int wanted : shot.frames) {
            while (frame < wanted && !runtime.QuitRequested()) {
                runtime.RunFrame(kFrameSeconds);
                ++frame;
            }
            for (const rt::QualitySettings& quality : rt::QualityLevels()) {
                rt::Painter* painter = backend.BeginFrame(quality, rt::BackgroundColor(runtime));
                rt::DrawFrame(runtime, *painter, quality);
                backend.EndFrame();
                const fs::path file = out / ShotName(shot.scene, wanted, quality.name);
                if (std::string error = backend.SavePng(file); !error.empty()) {
                    std::cerr << "cannot write " << file << ": " << error << "\n";
                    ++failures;
                }
            }
        }
    }
    fs::remove_all(data);
    return failures == 0 ? 0 : 1;
}

// A picture as 32-bit ARGB, whatever the PNG held.
rt::sdl::Surface Load(const fs::path& file) {
    rt::sdl::Surface raw(IMG_Load(file.c_str()));
    if (!raw) return rt::sdl::Surface{};
    return rt::sdl::Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

struct Difference {
    long long pixels = 0;  // differing by more than the tolerance in some channel
    long long total = 0;
    int largest = 0;                                 // the largest channel difference seen
    int left = 0, top = 0, right = -1, bottom = -1;  // the box holding the differing pixels
};

Difference Compare(SDL_Surface& a, SDL_Surface& b) {
    Difference d;
    d.left = a.w;
    d.top = a.h;
    d.total = static_cast<long long>(a.w) * a.h;
    for (int y = 0; y < a.h; ++y) {
        const auto* rowA = reinterpret_cast<const uint8_t*>(a.pixels) + static_cast<ptrdiff_t>(y) * a.pitch;
        const auto* rowB = reinterpret_cast<const uint8_t*>(b.pixels) + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int{rowA[4 * x + c]} - int{rowB[4 * x + c]}));
            d.largest = std::max(d.largest, worst);
            if (worst <= kChannelTolerance) continue;
            ++d.pixels;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

int CompareSets(const fs::path& before, const fs::path& after) {
    int failures = 0;
    std::printf("%-28s %10s %8s %8s  %s\n", "picture", "pixels>8", "share", "largest", "box of the differences");
    for (const Shot& shot : kShots) {
        for (int frame : shot.frames) {
            for (const rt::QualitySettings& quality : rt::QualityLevels()) {
                const std::string name = ShotName(shot.scene, frame, quality.name);
                rt::sdl::Surface a = Load(before / name);
                rt::sdl::Surface b = Load(after / name);
                if (!a || !b || a->w != b->w || a->h != b->h) {
                    std::printf("%-28s missing or of another size\n", name.c_str());
                    ++failures;
                    continue;
                }
                const Difference d = Compare(*a, *b);
                const double share = static_cast<double>(d.pixels) / static_cast<double>(d.total);
                const bool over = share > kPixelShareAllowed;
                failures += over;
                std::printf("%-28s %10lld %7.3f%% %8d", name.c_str(), d.pixels, share * 100.0, d.largest);
                if (d.pixels > 0) std::printf("  x %d..%d, y %d..%d", d.left, d.right, d.top, d.bottom);
                std::printf("%s\n", over ? "  OVER 1%" : "");
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Pictures of the run scenes and the menu at every quality level, and their comparison"};
    app.require_subcommand(1);
    fs::path out;
    CLI::App* shoot = app.add_subcommand("shoot", "write the pictures into a folder");
    shoot->add_option("dir", out, "folder for the PNG files")->required();
    fs::path before;
    fs::path after;
    CLI::App* compare = app.add_subcommand("compare", "compare two folders of pictures");
    compare->add_option("before", before, "the earlier pictures")->required()->check(CLI::ExistingDirectory);
    compare->add_option("after", after, "the later pictures")->required()->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);
    try {
        if (shoot->parsed()) return Shoot(out);
        return CompareSets(before, after);
    } catch (const std::exception& e) {
        std::cerr << "look_shots: " << e.what() << "\n";
        return 1;
    }
}
