// Runtime costs: one frame over many components, immediate and background loads of a 2,000-object scene, a
// template clone, a search by name, and the JSON parse that every load starts with.
#include "platform/core/builtin.h"
#include "platform/core/loader.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns at a fixed speed: the smallest OnFrame that still reads the clock through the component's object.
class Spinner : public rt::Component {
public:
    float speed = 1.0f;
    float angle = 0.0f;

    void OnFrame() override { angle += speed * Time().DeltaTime(); }
};

// Overrides no hook: what the frame loop costs for a component that does nothing.
class Idle : public rt::Component {};

// Fields of the kinds scene files use most: a reference, a vector, a text and a list.
class Follower : public rt::Component {
public:
    rt::Ref<rt::GameObject> target;
    rt::Vec3 offset;
    std::string label;
    std::vector<int> waypoints;
};

void RegisterBenchComponents(rt::Registry& registry) {
    rt::RegisterCore(registry);
    RT_COMPONENT(Spinner, RT_FIELD(speed));
    RT_COMPONENT(Idle);
    RT_COMPONENT(Follower, RT_FIELD(target), RT_FIELD(offset), RT_FIELD(label), RT_FIELD(waypoints));
}

// A runtime over fresh content and data folders under the temp directory, removed afterwards.
class BenchRuntime {
public:
    BenchRuntime() {
        std::string pattern = (std::filesystem::temp_directory_path() / "runfire-rtbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp folder");
        root = pattern;
        std::filesystem::create_directories(root / "content" / "scenes");
        std::filesystem::create_directories(root / "content" / "templates");
        runtime =
            std::make_unique<rt::Runtime>(rt::RuntimeOptions{root / "content", root / "data", rt::LogOptions{}, 1, {}});
        RegisterBenchComponents(runtime->GetRegistry());
        WriteScene("empty.json", rt::Json{{"name", "Empty"}, {"objects", rt::Json::array()}});
    }
    ~BenchRuntime() {
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchRuntime(const BenchRuntime&) = delete;
    BenchRuntime& operator=(const BenchRuntime&) = delete;

    [[nodiscard]] rt::Runtime& Get() { return *runtime; }

    std::filesystem::path WriteScene(const std::string& file, const rt::Json& scene) {
        return Write(root / "content" / "scenes" / file, scene.dump());
    }
    void WriteTemplate(const std::string& name, const rt::Json& tree) {
        Write(root / "content" / "templates" / (name + ".json"), tree.dump());
    }

private:
    static std::filesystem::path Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::filesystem::path root;
    std::unique_ptr<rt::Runtime> runtime;
};

// `objects` roots, each with `perObject` components of one class.
rt::Json FlatScene(int objects, int perObject, const char* type) {
    rt::Json list = rt::Json::array();
    for (int i = 0; i < objects; ++i) {
        rt::Json components = rt::Json::array();
        for (int c = 0; c < perObject; ++c)
            components.push_back({{"type", type}});
        list.push_back({{"name", "Object" + std::to_string(i)}, {"components", std::move(components)}});
    }
    return {{"name", "Flat"}, {"objects", std::move(list)}};
}

constexpr int kGroups = 400;
constexpr int kPartsPerGroup = 4;  // 400 groups of a root and 4 children: 2,000 objects

// `groups` roots of 5 objects: every root spins and follows a part of the previous group; every part spins, and
// every other part carries a label and waypoints.
rt::Json LargeScene(int groups = kGroups) {
    rt::Json list = rt::Json::array();
    for (int g = 0; g < groups; ++g) {
        rt::Json parts = rt::Json::array();
        for (int p = 0; p < kPartsPerGroup; ++p) {
            rt::Json components = rt::Json::array({{{"type", "Spinner"}, {"speed", 0.5 + p}}});
            if (p % 2 == 1)
                components.push_back({{"type", "Follower"}, {"label", "part"}, {"waypoints", {1, 2, 3, 4}}});
            parts.push_back(
                {{"name", "Part" + std::to_string(p)}, {"position", {p, 0, 0}}, {"components", std::move(components)}});
        }
        rt::Json follower = {{"type", "Follower"}, {"offset", {0, 1, 0}}, {"label", "group"}};
        if (g > 0) follower["target"] = "@Group" + std::to_string(g - 1) + "/Part0";
        list.push_back({{"name", "Group" + std::to_string(g)},
                        {"tag", "Group"},
                        {"position", {g, 0, 0}},
                        {"components", rt::Json::array({{{"type", "Spinner"}, {"speed", 2}}, std::move(follower)})},
                        {"children", std::move(parts)}});
    }
    return {{"name", "Bench"}, {"objects", std::move(list)}};
}

void BM_FrameLoopPerComponent(benchmark::State& state, const char* type) {
    const int objects = static_cast<int>(state.range(0));
    const int perObject = static_cast<int>(state.range(1));
    BenchRuntime bench;
    bench.Get().Scenes().OpenFile(bench.WriteScene("flat.json", FlatScene(objects, perObject, type)));
    bench.Get().RunFrame(1.0 / 60);  // the OnStart pass of the first frame is not what is measured
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        bench.Get().RunFrame(1.0 / 60);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    const double updates = static_cast<double>(state.iterations()) * objects * perObject;
    state.counters["ns_per_component"] = elapsed.count() / updates;
    state.counters["components"] = objects * perObject;
}
BENCHMARK_CAPTURE(BM_FrameLoopPerComponent, Spinner, "Spinner")
    ->ArgNames({"objects", "perObject"})
    ->Args({1000, 10})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameLoopPerComponent, Idle, "Idle")
    ->ArgNames({"objects", "perObject"})
    ->Args({1000, 10})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// Each load starts from the empty scene, so that ending the previous 2,000 objects is not counted.
void BM_SceneLoad2000(benchmark::State& state) {
    BenchRuntime bench;
    const auto file = bench.WriteScene("bench.json", LargeScene());
    bench.Get().Scenes().SetTable({{0, "Bench", "bench.json"}, {1, "Empty", "empty.json"}});
    for (auto _ : state) {
        state.PauseTiming();
        bench.Get().Scenes().Open(1);
        state.ResumeTiming();
        bench.Get().Scenes().OpenFile(file);
    }
    state.counters["objects"] = static_cast<double>(bench.Get().Scenes().Active().Objects().size());
}
BENCHMARK(BM_SceneLoad2000)->Unit(benchmark::kMillisecond);

// The same scene shape at 2,000, 10,000 and 20,000 objects: the time per object should stay flat.
void BM_SceneLoadScaling(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    BenchRuntime bench;
    const auto file = bench.WriteScene("bench.json", LargeScene(groups));
    bench.Get().Scenes().SetTable({{0, "Empty", "empty.json"}});
    std::chrono::duration<double, std::micro> loading{0};
    for (auto _ : state) {
        state.PauseTiming();
        bench.Get().Scenes().Open(0);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        bench.Get().Scenes().OpenFile(file);
        loading += std::chrono::steady_clock::now() - begin;
    }
    const double objects = static_cast<double>(groups) * (1 + kPartsPerGroup);
    state.counters["objects"] = objects;
    state.counters["us_per_object"] = loading.count() / (objects * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SceneLoadScaling)->Arg(400)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BackgroundSceneLoad2000(benchmark::State& state) {
    BenchRuntime bench;
    bench.WriteScene("bench.json", LargeScene());
    bench.Get().Scenes().SetTable({{0, "Bench", "bench.json"}, {1, "Empty", "empty.json"}});
    int64_t frames = 0;
    std::chrono::duration<double, std::milli> longestFrames{0};
    for (auto _ : state) {
        state.PauseTiming();
        bench.Get().Scenes().Open(1);
        state.ResumeTiming();
        auto load = bench.Get().Scenes().LoadSceneInBackground(0);
        std::chrono::duration<double, std::milli> longest{0};
        while (!load->IsDone()) {
            const auto begin = std::chrono::steady_clock::now();
            bench.Get().RunFrame(1.0 / 60);
            longest =
                std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin));
            ++frames;
        }
        longestFrames += longest;
        if (load->Failed()) {
            state.SkipWithError("the background load failed");
            break;
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // The hitch a loading screen shows: the longest frame of a load, on average over the loads.
    state.counters["longest_frame_ms"] = benchmark::Counter(longestFrames.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackgroundSceneLoad2000)->Unit(benchmark::kMillisecond);

void BM_ParseScene2000(benchmark::State& state) {
    const std::string text = LargeScene().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::ParseJsonText(text, "bench.json"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseScene2000)->Unit(benchmark::kMillisecond);

// A root with 9 spinning children: built, brought to life, destroyed and ended at the end of the frame.
void BM_CloneTemplate(benchmark::State& state) {
    BenchRuntime bench;
    rt::Json children = rt::Json::array();
    for (int i = 0; i < 9; ++i)
        children.push_back({{"name", "Piece" + std::to_string(i)}, {"components", {{{"type", "Spinner"}}}}});
    bench.WriteTemplate("Enemy",
                        {{"name", "Enemy"},
                         {"components", {{{"type", "Spinner"}}, {{"type", "Follower"}, {"target", "@Enemy/Piece3"}}}},
                         {"children", std::move(children)}});
    bench.Get().Scenes().SetTable({{0, "Empty", "empty.json"}});
    bench.Get().Scenes().Open(0);
    const rt::Template enemy = bench.Get().FindTemplate("Enemy");
    for (auto _ : state) {
        bench.Get().Clone(enemy, {1, 2, 0}, 0.0f).Destroy();
        bench.Get().RunFrame(1.0 / 60);
    }
}
BENCHMARK(BM_CloneTemplate)->Unit(benchmark::kMicrosecond);

// The worst case: the name searched for is the last object's.
void BM_FindByName(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BenchRuntime bench;
    bench.Get().Scenes().OpenFile(bench.WriteScene("flat.json", FlatScene(objects, 1, "Idle")));
    const std::string last = "Object" + std::to_string(objects - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.Get().FindByName(last));
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
