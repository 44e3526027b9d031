// A headless frame of the medium run with the bot against a bare Box2D step of the same bodies, in the same run.
//
// Each iteration plays one minute of game time (3,600 frames of 1/60 s) from a fresh runtime, as
// `runfire --headless --autoplay --scene 5` does, and times every frame. Six times during the run (every 600
// frames, from frame 300) it takes a state dump, builds a bare Box2D world of the dump's bodies (DumpedWorld) and
// times kRawSteps steps of it after kWarmUpSteps untimed ones: so both figures come from the same bodies on the same
// machine state. Dumps and world building are not timed. Pin it to one core: `taskset -c 3 build/bench/frame_bench`.
//
// Counters: ns_per_frame (a whole frame: input, the bot, the physics steps due, the hooks, routines),
// raw_ns_per_step (one bare b2World::Step), ratio (the frame over the bare step), bodies (in the dumped worlds).
#include "platform/core/dump.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

#include "autoplay_run.h"
#include "dumped_world.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFramesPerRun = 3600;
constexpr int kDumpEvery = 600;
constexpr int kFirstDump = 300;
constexpr int kWarmUpSteps = 10;  // untimed: a fresh world finds its contacts in its first steps
constexpr int kRawSteps = 100;    // timed, per dump: two seconds of the bodies moving on

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Totals {
    double frameSeconds = 0.0;
    int64_t frames = 0;
    double rawSeconds = 0.0;
    int64_t rawSteps = 0;
    int64_t bodies = 0;
    int64_t dumps = 0;
};

// Steps a bare world of the run's current bodies and adds the time to `totals`.
void TimeRawSteps(rt::Runtime& runtime, Totals& totals) {
    const auto* physics = runtime.GetSystem<rt::PhysicsWorld>();
    const rt::LayerTable& table = runtime.GetRegistry().Layers();
    const DumpedWorld::Layers layers{[&](int a, int b) { return physics->LayersCollide(a, b); },
                                     [&](std::string_view name) { return table.Number(name).value_or(0); }};
    DumpedWorld world(rt::DumpState(runtime), physics->Gravity(), layers);
    for (int i = 0; i < kWarmUpSteps; ++i)
        world.Step();
    const auto start = Clock::now();
    for (int i = 0; i < kRawSteps; ++i)
        world.Step();
    totals.rawSeconds += Seconds(Clock::now() - start);
    totals.rawSteps += kRawSteps;
    totals.bodies += world.BodyCount();
    ++totals.dumps;
}

void BM_HeadlessFrameVersusBox2D(benchmark::State& state) {
    const BenchFolder folder;
    Totals totals;
    for (auto _ : state) {
        AutoplayRun run(folder.FreshDataDir(), Drawing::None);
        rt::Runtime& runtime = run.Rt();
        Clock::duration spent{};
        const double rawBefore = totals.rawSeconds;
        for (int frame = 0; frame < kFramesPerRun && !runtime.QuitRequested(); ++frame) {
            const auto start = Clock::now();
            runtime.RunFrame(kFrameSeconds);
            spent += Clock::now() - start;
            ++totals.frames;
            if (frame % kDumpEvery == kFirstDump) TimeRawSteps(runtime, totals);
        }
        totals.frameSeconds += Seconds(spent);
        state.SetIterationTime(Seconds(spent) + totals.rawSeconds - rawBefore);
    }
    const double perFrame = totals.frames > 0 ? totals.frameSeconds * 1e9 / static_cast<double>(totals.frames) : 0.0;
    const double perStep = totals.rawSteps > 0 ? totals.rawSeconds * 1e9 / static_cast<double>(totals.rawSteps) : 0.0;
    state.counters["ns_per_frame"] = perFrame;
    state.counters["raw_ns_per_step"] = perStep;
    state.counters["ratio"] = perStep > 0.0 ? perFrame / perStep : 0.0;
    state.counters["bodies"] =
        totals.dumps > 0 ? static_cast<double>(totals.bodies) / static_cast<double>(totals.dumps) : 0.0;
}
BENCHMARK(BM_HeadlessFrameVersusBox2D)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
