// Whole autoplay runs of the medium run scene, with the runtime put together as `runfire --headless --autoplay` puts
// it together: frames per second without drawing and with every frame drawn off-screen, and the frame cost when the
// scene holds 10× and 100× the enemies of a normal run (and so about as many more shots).
//
// Each iteration is one minute of game time (3,600 frames of 1/60 s) from a fresh runtime and a fresh scene load;
// only the frames are timed (manual time), never the set-up or the counting of live objects between frames.
#include "catalogue/tags.h"
#include "platform/core/runtime.h"

#include "autoplay_run.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFramesPerRun = 3600;             // one minute of game time
constexpr std::string_view kShotName = "Shot";  // the player's and the enemies' shots alike

struct LiveCounts {
    int64_t enemies = 0;
    int64_t shots = 0;
};

// Live enemies (tagged "Enemy") and shots (named "Shot") in the active scene: active and not on their way out.
LiveCounts CountLive(rt::Runtime& runtime) {
    LiveCounts counts;
    for (const auto& object : runtime.Scenes().Active().Objects()) {
        if (!object->ActiveInHierarchy() || object->IsDestroying() || object->IsDestroyed()) continue;
        counts.enemies += object->tag == catalogue::kEnemyTag;
        counts.shots += object->name == kShotName;
    }
    return counts;
}

// Sums over the runs of one benchmark.
struct RunTotals {
    double frameSeconds = 0.0;  // time spent in RunFrame alone
    int64_t frames = 0;
    LiveCounts live;  // summed over frames; only when counted
    int64_t logErrors = 0;
};

// Plays one run and adds its figures to `totals`; returns the seconds spent in its frames. Counting the live
// objects after each frame is left out of the time.
double PlayRun(AutoplayRun& run, bool countLive, RunTotals& totals) {
    rt::Runtime& runtime = run.Rt();
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (int frame = 0; frame < kFramesPerRun && !runtime.QuitRequested(); ++frame) {
        const auto start = Clock::now();
        runtime.RunFrame(kFrameSeconds);
        spent += Clock::now() - start;
        ++totals.frames;
        if (countLive) {
            const LiveCounts counts = CountLive(runtime);
            totals.live.enemies += counts.enemies;
            totals.live.shots += counts.shots;
        }
    }
    totals.logErrors += static_cast<int64_t>(runtime.GetLog().ErrorCount());
    const double seconds = std::chrono::duration<double>(spent).count();
    totals.frameSeconds += seconds;
    return seconds;
}

[[nodiscard]] double PerFrame(int64_t sum, int64_t frames) {
    return frames > 0 ? static_cast<double>(sum) / static_cast<double>(frames) : 0.0;
}

// The average number of live enemies in a normal run, measured once, on first use, by an untimed run.
class NormalCrowd {
public:
    explicit NormalCrowd(const BenchFolder& folder) : folder(folder) {}

    [[nodiscard]] double Enemies() {
        if (!enemies) {
            AutoplayRun run(folder.FreshDataDir(), Drawing::None);
            RunTotals totals;
            PlayRun(run, true, totals);
            enemies = PerFrame(totals.live.enemies, totals.frames);
        }
        return *enemies;
    }

private:
    const BenchFolder& folder;
    std::optional<double> enemies;
};

void ReportFrames(benchmark::State& state, const RunTotals& totals) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(totals.frames), benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = totals.frames > 0 ? totals.frameSeconds * 1e9 / totals.frames : 0.0;
    state.counters["log_errors"] = static_cast<double>(totals.logErrors);
}

// A normal run, undrawn or drawn off-screen every frame.
void BM_AutoplayRun(benchmark::State& state, const BenchFolder& folder, Drawing drawing) {
    RunTotals totals;
    for (auto _ : state) {
        AutoplayRun run(folder.FreshDataDir(), drawing);
        state.SetIterationTime(PlayRun(run, false, totals));
    }
    ReportFrames(state, totals);
}

// A run with k× the enemies of a normal run: (k - 1) × the normal average cloned along the path at start.
void BM_CrowdedRun(benchmark::State& state, const BenchFolder& folder, NormalCrowd& normal) {
    const auto k = static_cast<double>(state.range(0));
    const int extra = static_cast<int>(std::lround((k - 1.0) * normal.Enemies()));
    RunTotals totals;
    for (auto _ : state) {
        AutoplayRun run(folder.FreshDataDir(), Drawing::None);
        run.AddEnemies(extra);
        state.SetIterationTime(PlayRun(run, true, totals));
    }
    ReportFrames(state, totals);
    state.counters["extra_enemies"] = extra;
    state.counters["enemies"] = PerFrame(totals.live.enemies, totals.frames);
    state.counters["shots"] = PerFrame(totals.live.shots, totals.frames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const BenchFolder folder;
    NormalCrowd normal(folder);

    benchmark::RegisterBenchmark("BM_AutoplayRun/drawing:none", BM_AutoplayRun, std::cref(folder), Drawing::None)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AutoplayRun/drawing:offscreen", BM_AutoplayRun, std::cref(folder),
                                 Drawing::Offscreen)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CrowdedRun", BM_CrowdedRun, std::cref(folder), std::ref(normal))
        ->ArgName("k")
        ->Arg(1)
        ->Arg(10)
        ->Arg(100)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
