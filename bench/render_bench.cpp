// The cost of drawing one frame of the render fixture scene (sprites of every shape, a slider, labels, buttons)
// off-screen with SDL's software renderer, at each quality level, and of writing it as PNG.
#include "platform/app/runtime_setup.h"
#include "platform/core/runtime.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#ifndef RENDER_FIXTURE
#define RENDER_FIXTURE "tests/platform/render/fixtures/look.json"
#endif

namespace {

// A runtime with the fixture scene open, in a temporary data folder removed afterwards.
class FixtureScene {
public:
    FixtureScene() {
        root = std::filesystem::temp_directory_path() / ("runfire-render-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "content");
        rt::RuntimeOptions options;
        options.contentDir = root / "content";
        options.dataDir = root / "data";
        options.log.capture = true;
        runtime = std::make_unique<rt::Runtime>(options);
        rt::AddRuntimeSystems(*runtime, rt::RuntimeMode{true, {}});
        rt::RegisterRuntime(runtime->GetRegistry());
        runtime->Scenes().OpenFile(RENDER_FIXTURE);
        runtime->RunFrame(1.0 / 60.0);
    }
    ~FixtureScene() {
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    rt::Runtime& Rt() { return *runtime; }

private:
    std::filesystem::path root;
    std::unique_ptr<rt::Runtime> runtime;
};

void BM_OffscreenFrame(benchmark::State& state) {
    FixtureScene scene;
    rt::OffscreenBackend backend;
    const rt::QualitySettings& quality = rt::QualityLevels()[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(quality.name));
    for (auto _ : state) {
        rt::Painter* painter = backend.BeginFrame(quality, rt::BackgroundColor(scene.Rt()));
        rt::DrawFrame(scene.Rt(), *painter, quality);
        backend.EndFrame();
        benchmark::DoNotOptimize(backend.Surface()->pixels);
    }
}
BENCHMARK(BM_OffscreenFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SavePng(benchmark::State& state) {
    FixtureScene scene;
    rt::OffscreenBackend backend;
    const rt::QualitySettings& quality = rt::QualityLevels().back();
    rt::DrawFrame(scene.Rt(), *backend.BeginFrame(quality, rt::BackgroundColor(scene.Rt())), quality);
    backend.EndFrame();
    const auto file =
        std::filesystem::temp_directory_path() / ("runfire-render-bench-" + std::to_string(getpid()) + ".png");
    for (auto _ : state)
        benchmark::DoNotOptimize(backend.SavePng(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond);

// A headless frame with the render system present but no display: what "none" costs.
void BM_HeadlessFrameWithoutDisplay(benchmark::State& state) {
    FixtureScene scene;
    for (auto _ : state)
        scene.Rt().RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessFrameWithoutDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
