// One physics step of a 1,000-body world: through the runtime (Runtime::RunFrame of exactly one step, with the
// transform sync and event delivery) against a bare b2World::Step of the same world, in the same run.
//
// Each iteration drops a fresh world (1,000 boxes spread along static ground, from heights of 0 to 3 m, so that
// some rest from the start, some fall and land) and times kStepsPerEpisode steps of it; building is not timed.
// Read the counters: us_per_step, and for BM_RuntimeVersusRaw raw_us_per_step, runtime_us_per_step and ratio.
// BM_RuntimeVersusRaw runs both in every iteration and reports their ratio.
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register_physics.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kBodies = 1000;
constexpr int kStepsPerEpisode = 100;  // two seconds of game time: falling, landing and resting
constexpr float kSpacing = 1.5f;       // boxes 1 wide, 0.5 apart: they never pile up
constexpr float kGroundWidth = kBodies * kSpacing + 10.0f;

float DropHeight(int i) {
    return 1.0f + static_cast<float>(i % 7) * 0.5f;  // resting on the ground at 1.0, up to 3 m above it
}
float Column(int i) {
    return static_cast<float>(i) * kSpacing - kGroundWidth / 2 + 5.0f;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The same world straight on Box2D, with the runtime's settings: default gravity, fixed rotation, friction 0.4.
class RawWorld {
public:
    RawWorld() {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2PolygonShape groundShape;
        groundShape.SetAsBox(kGroundWidth / 2, 0.5f);
        ground->CreateFixture(&groundShape, 0.0f)->SetFriction(0.4f);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < kBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.position.Set(Column(i), DropHeight(i));
            b2Body* body = world.CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0f;
            fixture.friction = 0.4f;
            body->CreateFixture(&fixture);
        }
    }
    void Step() {
        world.Step(rt::Clock::kPhysicsStep, rt::PhysicsWorld::kVelocityIterations,
                   rt::PhysicsWorld::kPositionIterations);
    }

private:
    b2World world{b2Vec2(0.0f, -9.81f)};
};

// The same world as a scene: the ground and 1,000 objects with a Rigidbody2D and a BoxCollider2D, nothing else.
class RuntimeWorld {
public:
    RuntimeWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "runfire-physbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp folder");
        root = pattern;
        std::filesystem::create_directories(root / "content" / "scenes");
        runtime =
            std::make_unique<rt::Runtime>(rt::RuntimeOptions{root / "content", root / "data", rt::LogOptions{}, 1, {}});
        runtime->AddSystem(std::make_unique<rt::PhysicsWorld>());
        rt::RegisterPhysics(runtime->GetRegistry());
        rt::Json objects = rt::Json::array();
        objects.push_back(
            {{"name", "Ground"}, {"components", {{{"type", "BoxCollider2D"}, {"size", {kGroundWidth, 1.0f}}}}}});
        for (int i = 0; i < kBodies; ++i) {
            objects.push_back({{"name", "Box" + std::to_string(i)},
                               {"position", {Column(i), DropHeight(i)}},
                               {"components", {{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}}}}});
        }
        const auto file = root / "content" / "scenes" / "boxes.json";
        std::ofstream(file, std::ios::binary) << rt::Json{{"name", "Boxes"}, {"objects", objects}}.dump();
        runtime->Scenes().OpenFile(file);
        runtime->RunFrame(0.0);  // the first frame's OnStart pass, without a step
    }
    ~RuntimeWorld() {
        runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    RuntimeWorld(const RuntimeWorld&) = delete;
    RuntimeWorld& operator=(const RuntimeWorld&) = delete;

    void Step() { runtime->RunFrame(rt::Clock::kPhysicsStep); }  // exactly one physics step

private:
    std::filesystem::path root;
    std::unique_ptr<rt::Runtime> runtime;
};

template <class World>
double TimeEpisode(World& world) {
    const auto begin = Clock::now();
    for (int i = 0; i < kStepsPerEpisode; ++i)
        world.Step();
    return Seconds(Clock::now() - begin);
}

// The iteration time is one episode of kStepsPerEpisode steps; `us_per_step` is the figure to read.
template <class World>
void BM_PhysicsStep(benchmark::State& state) {
    double total = 0.0;
    for (auto _ : state) {
        World world;
        const double episode = TimeEpisode(world);
        total += episode;
        state.SetIterationTime(episode);
    }
    state.counters["us_per_step"] = total / (static_cast<double>(state.iterations()) * kStepsPerEpisode) * 1e6;
}
BENCHMARK(BM_PhysicsStep<RawWorld>)->Name("BM_RawBox2DStep")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep<RuntimeWorld>)->Name("BM_RuntimePhysicsStep")->UseManualTime()->Unit(benchmark::kMillisecond);

// Both in every iteration, alternating, so that both see the same machine state; the ratio is what to watch
// (goal: at most 1.3).
void BM_RuntimeVersusRaw(benchmark::State& state) {
    double raw = 0.0;
    double runtime = 0.0;
    for (auto _ : state) {
        RawWorld rawWorld;
        RuntimeWorld runtimeWorld;
        const double rawTime = TimeEpisode(rawWorld);
        const double runtimeTime = TimeEpisode(runtimeWorld);
        raw += rawTime;
        runtime += runtimeTime;
        state.SetIterationTime(rawTime + runtimeTime);
    }
    const double steps = static_cast<double>(state.iterations()) * kStepsPerEpisode;
    state.counters["raw_us_per_step"] = raw / steps * 1e6;
    state.counters["runtime_us_per_step"] = runtime / steps * 1e6;
    state.counters["ratio"] = runtime / raw;
}
BENCHMARK(BM_RuntimeVersusRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
