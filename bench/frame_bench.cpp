// A headless frame of the medium run with the bot, for a new and for a returning player, against the bare Box2D step
// of the same bodies.
//
// Each iteration plays one minute of game time (3,600 frames of 1/60 s) from a fresh runtime, as
// `runfire --headless --autoplay --scene 5` does, and times every frame. The new player's data folder is empty; the
// returning player's holds the "player.data" of a stick size chosen on the settings screen, which the joystick-size
// component loads in every frame. Six times during the first run of each case (every 600
// frames, from frame 300) the bench keeps a state dump, untimed. Once the runs are over and their runtimes gone, it
// builds a bare Box2D world of each dump's bodies (DumpedWorld), steps it kWarmUpSteps times untimed and times
// kRawSteps steps, the dump still alive: the plain stand-alone step of the same bodies. Pin it to one core:
// `taskset -c 3 build/bench/frame_bench`.
//
// Counters: ns_per_frame (a whole frame: input, the bot, the physics steps due, the hooks, routines),
// raw_ns_per_step (one bare b2World::Step), ratio (the frame over the bare step), bodies (in the dumped worlds).
#include "platform/core/dump.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/files.h"
#include "progress/player_data.h"

#include "autoplay_run.h"
#include "dumped_world.h"
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFramesPerRun = 3600;
constexpr int kDumpEvery = 600;
constexpr int kFirstDump = 300;
constexpr int kWarmUpSteps = 10;  // untimed: a fresh world finds its contacts in its first steps
constexpr int kRawSteps = 100;    // timed, per dump: two seconds of the bodies moving on
constexpr int kRawRepeats = 5;    // each dump's world built and stepped this many times
// The stick size the returning player chose (canvas units, within the playable 60..400).
constexpr int32_t kStickLength = 150;
constexpr int32_t kStickWidth = 120;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

enum class Player { New, Returning };

// A data folder with the "player.data" the main menu saves once the player has chosen a stick size on the settings
// screen. (Playing the menu here instead would leave its static instances behind, bound to a runtime that is gone.)
std::filesystem::path ReturningDataDir(const BenchFolder& folder) {
    const std::filesystem::path data = folder.FreshDataDir();
    rt::Log log;
    rt::Files files(data, log);
    PlayerData saved;
    saved.length = kStickLength;
    saved.width = kStickWidth;
    if (!files.SaveRecord((data / "player.data").string(), saved.ToRecord()))
        throw std::runtime_error("cannot write player.data in " + data.string());
    return data;
}

// The bodies of the run at one moment, as a state dump, and what a bare world of them needs.
struct KeptDump {
    nlohmann::json dump;
    rt::Vec2 gravity;
    std::array<uint32_t, 32> collide{};  // bit b of collide[a]: layers a and b meet
    std::map<std::string, int, std::less<>> layerNumbers;
};

KeptDump Keep(rt::Runtime& runtime) {
    const auto* physics = runtime.GetSystem<rt::PhysicsWorld>();
    const rt::LayerTable& table = runtime.GetRegistry().Layers();
    KeptDump kept{rt::DumpState(runtime), physics->Gravity(), {}, {}};
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (physics->LayersCollide(a, b)) kept.collide[static_cast<size_t>(a)] |= 1u << b;
        }
    }
    for (const auto& object : kept.dump.at("objects")) {
        const auto& layer = object.at("layer");
        if (!layer.is_string()) continue;
        kept.layerNumbers.emplace(layer.get<std::string>(), table.Number(layer.get<std::string>()).value_or(0));
    }
    return kept;
}

struct BareStep {
    double seconds = 0.0;
    int64_t steps = 0;
    int64_t bodies = 0;
    int64_t worlds = 0;
};

// Steps a bare world of each kept dump's bodies, nothing else running.
BareStep TimeBareSteps(const std::vector<KeptDump>& dumps) {
    BareStep bare;
    for (int repeat = 0; repeat < kRawRepeats; ++repeat) {
        for (const KeptDump& kept : dumps) {
            const DumpedWorld::Layers layers{
                [&](int a, int b) { return ((kept.collide[static_cast<size_t>(a)] >> b) & 1u) != 0; },
                [&](std::string_view name) {
                    const auto found = kept.layerNumbers.find(name);
                    return found == kept.layerNumbers.end() ? 0 : found->second;
                }};
            DumpedWorld world(kept.dump, kept.gravity, layers);
            for (int i = 0; i < kWarmUpSteps; ++i)
                world.Step();
            const auto start = Clock::now();
            for (int i = 0; i < kRawSteps; ++i)
                world.Step();
            bare.seconds += Seconds(Clock::now() - start);
            bare.steps += kRawSteps;
            bare.bodies += world.BodyCount();
            ++bare.worlds;
        }
    }
    return bare;
}

void BM_HeadlessFrameVersusBox2D(benchmark::State& state) {
    const auto player = static_cast<Player>(state.range(0));
    const BenchFolder folder;
    const std::filesystem::path returning = player == Player::Returning ? ReturningDataDir(folder) : "";
    const std::filesystem::path data = folder.Root() / "run";
    std::vector<KeptDump> dumps;
    double frameSeconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        if (player == Player::Returning) {
            std::filesystem::copy(returning, data);
        } else {
            std::filesystem::create_directories(data);
        }
        state.ResumeTiming();
        AutoplayRun run(data, Drawing::None);
        rt::Runtime& runtime = run.Rt();
        Clock::duration spent{};
        const bool keep = dumps.empty();
        for (int frame = 0; frame < kFramesPerRun && !runtime.QuitRequested(); ++frame) {
            const auto start = Clock::now();
            runtime.RunFrame(kFrameSeconds);
            spent += Clock::now() - start;
            ++frames;
            if (keep && frame % kDumpEvery == kFirstDump) dumps.push_back(Keep(runtime));
        }
        frameSeconds += Seconds(spent);
        state.SetIterationTime(Seconds(spent));
    }
    const BareStep bare = TimeBareSteps(dumps);
    const double perFrame = frames > 0 ? frameSeconds * 1e9 / static_cast<double>(frames) : 0.0;
    const double perStep = bare.steps > 0 ? bare.seconds * 1e9 / static_cast<double>(bare.steps) : 0.0;
    state.counters["ns_per_frame"] = perFrame;
    state.counters["raw_ns_per_step"] = perStep;
    state.counters["ratio"] = perStep > 0.0 ? perFrame / perStep : 0.0;
    state.counters["bodies"] =
        bare.worlds > 0 ? static_cast<double>(bare.bodies) / static_cast<double>(bare.worlds) : 0.0;
}
BENCHMARK(BM_HeadlessFrameVersusBox2D)
    ->ArgName("returning")
    ->Arg(static_cast<int>(Player::New))
    ->Arg(static_cast<int>(Player::Returning))
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
