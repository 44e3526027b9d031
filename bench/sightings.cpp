// What the run's camera keeps from the player: autoplay runs of the three run scenes, and in every frame in which the
// player is alive, whether something that can hurt it within the next second is hidden: off screen, or under a touch
// control (joystick or arrows, FIRE, JUMP) or the HUD (health bar, kills, magazine, weapon icon, pause button).
// What can hurt it within the next second:
//   - an enemy whose shot can reach it: within the distance an enemy shot flies in its 1 s life, plus a body;
//   - an enemy shot within that reach of it;
//   - where it lands: the point of the platform its fall (or jump) comes down on within the next second, and the
//     deadly squares on that platform, or the one it runs on, within a second's run of it.
// A thing counts by its centre. Prints a table per scene (frames, frames with something hidden, their share, and
// those in the first second) and, last, the worst scene's share as "hidden threats: N.NN%". The old count, enemies
// and squares on screen whose centre lies on a control, and pickups likewise, stays in the table.
//
//     build/bench/sightings                                  # scenes 4 5 6, seeds 1-10, 3,600 frames each
//     build/bench/sightings --scenes 5 --size 8 --offset-y -2 # try another camera (size, offset) on the same runs
#include "catalogue/layers.h"
#include "catalogue/names.h"
#include "catalogue/tags.h"
#include "enemies/enemy_shot.h"
#include "platform/app/app.h"
#include "platform/core/runtime.h"
#include "platform/physics/box_collider2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/camera.h"
#include "platform/storage/files.h"
#include "platform/ui/canvas.h"
#include "progress/camera_follow_behaviour.h"
#include "progress/player_data.h"
#include "world/dead_square.h"

#include "register_game.h"
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef RUNFIRE_CONTENT_DIR
// A relative path, so a build that defines no folder finds its content only from the right working
// directory or with --content-dir.
#define RUNFIRE_CONTENT_DIR "content"
#endif

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// The point from WorldToScreen is tested against this size and against the rectangles from
// CanvasRect, so all three must be in the same units.
constexpr float kCanvasWidth = 1280.0f;
constexpr float kCanvasHeight = 720.0f;
constexpr float kLargestThing = 4.0f;  // wider objects with a deadly square are the pit, not a hazard on the course
constexpr std::array<std::string_view, 5> kControls{catalogue::kFixedJoystick, catalogue::kArrowLeft,
                                                    catalogue::kArrowRight, catalogue::kShootJoystick,
                                                    catalogue::kJumpJoystick};

// An empty value keeps what the scene sets; zero is a real offset and cannot stand for
// "unchanged".
struct CameraChange {
    std::optional<float> size, offsetX, offsetY;
};

// The HUD's parts, under "Canvas/HUD" in the run scenes.
constexpr std::array<std::string_view, 5> kHudParts{"Health", "Score", "magazine", "Weapon", "Pause"};
constexpr float kLookAhead = 1.0f;     // seconds
constexpr float kShotLifetime = 1.0f;  // the run scenes' enemy shots live 1 s
constexpr float kBodyReach = 1.0f;     // a shot hits somewhere on the player's body, 0.8 × 1.6
constexpr float kRunSpeed = 5.0f;      // the player's run speed, for the squares ahead on its platform
constexpr float kFeet = 0.8f;          // from the player's centre to its feet
constexpr int kFirstSecond = 60;       // frames

// The enemy shot's speed of each run scene (tools/make_run_scenes.py), before a shot of the run has been seen.
float ShotSpeedOf(int scene) {
    return scene == 4 ? 7.0f : scene == 5 ? 9.0f : 11.0f;
}

struct Counts {
    long sightings = 0;
    long underControl = 0;
    long pickups = 0;
    long pickupsUnderControl = 0;
    long frames = 0;             // frames with the player alive
    long hiddenFrames = 0;       // of those, frames with something that can hurt it within a second hidden
    long hiddenFirstSecond = 0;  // of those, in a run's first second
    long offScreen = 0;          // causes (a frame may have several)
    long underUi = 0;
    long landing = 0;
};

enum class Kind { None, Threat, Pickup };

// The order of the tests matters: an enemy is a threat whatever its width, even if it also carries
// a DeadSquare. Anything else with a DeadSquare is settled by its box and never reaches the pickup
// test.
Kind KindOf(const rt::GameObject& object) {
    if (object.tag == catalogue::kEnemyTag) return Kind::Threat;
    if (object.GetComponent<DeadSquare>()) {
        // A square exactly 4 wide is already left out, and so is one without a box collider.
        const auto* box = object.GetComponent<rt::BoxCollider2D>();
        return box && box->size.x < kLargestThing ? Kind::Threat : Kind::None;
    }
    // Only a root counts, so children on the pickup layer do not add sightings of their own.
    if (object.layer == catalogue::kPickupLayer.number && !object.Parent()) return Kind::Pickup;
    return Kind::None;
}

bool Inside(rt::Vec2 at, const rt::Rect& r) {
    return at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h;
}

// A platform's top surface, world units.
struct Ground {
    float left, right, top;
};

// The finished first start: the run scenes expect the tutorials' save file.
void WriteFirstStartSave(const std::filesystem::path& data, rt::Log& log) {
    std::filesystem::create_directories(data);
    rt::Files files(data, log);
    PlayerData saved;
    saved.level = 2;
    (void)files.SaveRecord(files.DataPath() + "/player.data", saved.ToRecord());
}

class Run {
public:
    // Builds the runtime in dependent steps: the save is written and the components are registered
    // before the scene opens, because the load may need both. The camera is changed last, once the
    // scene's own objects exist.
    Run(const std::filesystem::path& content, const std::filesystem::path& data, int scene, uint64_t seed,
        const CameraChange& change) {
        const rt::GameDefinition game = MakeGameDefinition();
        rt::RuntimeOptions options;
        options.contentDir = content;
        options.dataDir = data;
        options.seed = seed;
        options.log.filePath = (data / "runfire.log").string();
        runtime = std::make_unique<rt::Runtime>(options);
        WriteFirstStartSave(data, runtime->GetLog());
        // Headless, with the game's autoplay as the driver.
        rt::AddRuntimeSystems(*runtime, rt::RuntimeMode{true, game.makeAutoplay});
        rt::RegisterRuntime(runtime->GetRegistry());
        game.registerComponents(runtime->GetRegistry());
        game.setUpRuntime(*runtime);
        runtime->Scenes().SetTable(game.scenes);
        runtime->Scenes().Open(scene);
        // The first frame plays with the scene's own camera and is not counted. Whatever it writes
        // to the size or the offset is then replaced by the requested change.
        runtime->RunFrame(kFrameSeconds);
        rt::Camera* camera = rt::Camera::Main(*runtime);
        if (!camera) throw std::runtime_error("the scene has no main camera");
        if (change.size) camera->orthographicSize = *change.size;
        // The offsets belong to CameraFollow, so they apply only if the camera's object carries
        // one; the size applies either way.
        if (auto* follow = camera->GetObject().GetComponent<CameraFollow>()) {
            if (change.offsetX) follow->offset.x = *change.offsetX;
            if (change.offsetY) follow->offset.y = *change.offsetY;
        }
    }

    void Play(int frames, Counts& counts) {
        for (int frame = 1; frame < frames && !runtime->QuitRequested(); ++frame) {
            runtime->RunFrame(kFrameSeconds);
            Count(counts);
            CountHidden(counts, frame);
        }
    }

private:
    [[nodiscard]] std::vector<rt::Rect> Rects(std::string_view parent, auto names) const {
        std::vector<rt::Rect> rects;
        for (std::string_view name : names) {
            const std::string path = parent.empty() ? std::string(name) : std::string(parent) + "/" + std::string(name);
            const rt::GameObject* object = parent.empty() ? runtime->FindByName(name) : runtime->FindPath(path);
            if (object && object->ActiveInHierarchy()) rects.push_back(rt::CanvasRect(*object));
        }
        return rects;
    }

    void Count(Counts& counts) {
        const rt::GameObject* player = runtime->FindByTag(catalogue::kPlayerTag);
        const rt::Camera* camera = rt::Camera::Main(*runtime);
        if (!player || !camera) return;  // the run is over: nothing is played under the controls
        const std::vector<rt::Rect> controls = Rects("", kControls);
        for (const auto& object : runtime->Scenes().Active().Objects()) {
            if (!object->ActiveInHierarchy() || object->IsDestroying()) continue;
            const Kind kind = KindOf(*object);
            if (kind == Kind::None) continue;
            const rt::Vec2 at = camera->WorldToScreen(object->transform.Position());
            if (at.x < 0 || at.y < 0 || at.x > kCanvasWidth || at.y > kCanvasHeight) continue;
            bool under = false;
            for (const rt::Rect& r : controls)
                under = under || Inside(at, r);
            (kind == Kind::Threat ? counts.sightings : counts.pickups) += 1;
            (kind == Kind::Threat ? counts.underControl : counts.pickupsUnderControl) += under;
        }
    }

    // Where a thing at a world point is hidden: 1 off screen, 2 under a control or the HUD, 0 in sight.
    [[nodiscard]] int Hidden(const rt::Camera& camera, rt::Vec2 world, const std::vector<rt::Rect>& covers) const {
        const rt::Vec2 at = camera.WorldToScreen(rt::Vec3{world.x, world.y, 0.0f});
        if (at.x < 0 || at.y < 0 || at.x > kCanvasWidth || at.y > kCanvasHeight) return 1;
        for (const rt::Rect& r : covers)
            if (Inside(at, r)) return 2;
        return 0;
    }

    // The platform the player comes down on within the next second, and where: its path under gravity from its
    // velocity now, in frame steps; nothing while it rises all second or falls past every platform.
    [[nodiscard]] std::optional<std::pair<Ground, rt::Vec2>> Landing(const std::vector<Ground>& grounds, rt::Vec2 at,
                                                                     rt::Vec2 velocity, float gravity) const {
        rt::Vec2 p = at;
        rt::Vec2 v = velocity;
        for (float t = 0.0f; t < kLookAhead; t += static_cast<float>(kFrameSeconds)) {
            const rt::Vec2 next{p.x + v.x * static_cast<float>(kFrameSeconds),
                                p.y + v.y * static_cast<float>(kFrameSeconds)};
            v.y += gravity * static_cast<float>(kFrameSeconds);
            for (const Ground& g : grounds) {
                const bool crosses = p.y - kFeet >= g.top - 0.05f && next.y - kFeet <= g.top + 0.05f;
                if (crosses && next.x >= g.left && next.x <= g.right) return std::pair{g, rt::Vec2{next.x, g.top}};
            }
            p = next;
        }
        return std::nullopt;
    }

    void CountHidden(Counts& counts, int frame) {
        const rt::GameObject* player = runtime->FindByTag(catalogue::kPlayerTag);
        const rt::Camera* camera = rt::Camera::Main(*runtime);
        if (!player || !player->ActiveInHierarchy() || !camera) return;  // dead or gone: nothing to see for
        std::vector<rt::Rect> covers = Rects("", kControls);
        for (const rt::Rect& r : Rects("Canvas/HUD", kHudParts))
            covers.push_back(r);
        const rt::Vec3 p3 = player->transform.Position();
        const rt::Vec2 at{p3.x, p3.y};
        const auto* body = player->GetComponent<rt::Rigidbody2D>();
        const rt::Vec2 velocity = body ? body->velocity : rt::Vec2{};
        const auto* world = runtime->GetSystem<rt::PhysicsWorld>();
        const float gravity = (world ? world->Gravity().y : -9.81f) * (body ? body->gravityScale : 1.0f);

        std::vector<Ground> grounds;
        std::vector<rt::Vec2> squares;
        std::vector<rt::Vec2> threats;  // enemies and shots within reach
        for (const auto& object : runtime->Scenes().Active().Objects()) {
            if (!object->ActiveInHierarchy() || object->IsDestroying()) continue;
            const rt::Vec3 o3 = object->transform.Position();
            const rt::Vec2 o{o3.x, o3.y};
            const float distance = std::hypot(o.x - at.x, o.y - at.y);
            if (const auto* shot = object->GetComponent<EnemyShot>()) {
                shotSpeed = shot->speed;
                if (distance <= shot->speed * kShotLifetime + kBodyReach) threats.push_back(o);
                continue;
            }
            if (object->tag == catalogue::kEnemyTag) {
                if (distance <= shotSpeed * kShotLifetime + kBodyReach) threats.push_back(o);
                continue;
            }
            if (KindOf(*object) == Kind::Threat) {
                squares.push_back(o);
                continue;
            }
            const auto* box = object->GetComponent<rt::BoxCollider2D>();
            if (box && object->layer == catalogue::kGroundLayer.number && !box->isTrigger) {
                const rt::Vec3 scale = object->transform.LossyScale();
                const float half = std::fabs(box->size.x * scale.x) * 0.5f;
                const float cx = o.x + box->offset.x * scale.x;
                grounds.push_back(
                    {cx - half, cx + half, o.y + box->offset.y + std::fabs(box->size.y * scale.y) * 0.5f});
            }
        }

        int offScreen = 0, underUi = 0, landing = 0;
        rt::Vec2 shown{};  // where the last hidden threat is on the canvas, for --verbose
        for (const rt::Vec2& t : threats) {
            const int hidden = Hidden(*camera, t, covers);
            offScreen += hidden == 1;
            underUi += hidden == 2;
            if (hidden) shown = camera->WorldToScreen(rt::Vec3{t.x, t.y, 0.0f});
        }
        // The squares on the platform it runs on or lands on, within a second's run of where its feet meet it.
        const auto landed = Landing(grounds, at, velocity, gravity);
        std::vector<std::pair<Ground, rt::Vec2>> feet;
        if (landed) {
            feet.push_back(*landed);
            landing += Hidden(*camera, landed->second, covers) != 0;
        }
        for (const Ground& g : grounds) {
            const bool standing =
                std::fabs(at.y - kFeet - g.top) < 0.2f && at.x >= g.left - 0.4f && at.x <= g.right + 0.4f;
            if (standing) feet.push_back({g, rt::Vec2{at.x, g.top}});
        }
        for (const auto& [g, from] : feet) {
            for (const rt::Vec2& q : squares) {
                const bool onIt = q.x >= g.left && q.x <= g.right && std::fabs(q.y - g.top) < 1.0f;
                const bool ahead = q.x >= from.x - 1.0f && q.x <= from.x + kRunSpeed * kLookAhead + 1.0f;
                if (onIt && ahead) landing += Hidden(*camera, q, covers) != 0;
            }
        }
        counts.frames += 1;
        counts.offScreen += offScreen > 0;
        counts.underUi += underUi > 0;
        counts.landing += landing > 0;
        if (offScreen + underUi + landing == 0) return;
        counts.hiddenFrames += 1;
        counts.hiddenFirstSecond += frame <= kFirstSecond;
        if (verbose)
            std::fprintf(stderr, "frame %d: off %d, under %d, landing %d, at %.0f %.0f\n", frame, offScreen, underUi,
                         landing, shown.x, shown.y);
    }

public:
    bool verbose = false;
    float shotSpeed = 11.0f;

private:
    std::unique_ptr<rt::Runtime> runtime;
};

// A percentage: 3 of 12 gives 25. With nothing sighted it gives 0 and avoids dividing by zero.
double Share(long part, long whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"sightings: what can hurt the player and is hidden from it, in autoplay runs"};
    std::vector<int> scenes{4, 5, 6};
    int firstSeed = 1, lastSeed = 10, frames = 3600;
    CameraChange change;
    std::string content = RUNFIRE_CONTENT_DIR;
    float size = 0, offsetX = 0, offsetY = 0;
    bool verbose = false;
    app.add_option("--content-dir", content, "scenes and templates to play")->check(CLI::ExistingDirectory);
    app.add_option("--scenes", scenes, "run scenes to play")->check(CLI::Range(4, 6));
    app.add_option("--first-seed", firstSeed)->check(CLI::Range(1, 1000000));
    app.add_option("--last-seed", lastSeed)->check(CLI::Range(1, 1000000));
    app.add_option("--frames", frames, "frames per run")->check(CLI::Range(1, 1000000));
    auto* sizeOption = app.add_option("--size", size, "the camera's half-height instead of the scene's");
    auto* xOption = app.add_option("--offset-x", offsetX, "the camera's offset from the player instead");
    auto* yOption = app.add_option("--offset-y", offsetY, "the camera's offset from the player instead");
    app.add_flag("--verbose", verbose, "print each frame with something hidden (to stderr)");
    CLI11_PARSE(app, argc, argv);
    if (*sizeOption) change.size = size;
    if (*xOption) change.offsetX = offsetX;
    if (*yOption) change.offsetY = offsetY;

    const auto root = std::filesystem::temp_directory_path() / ("runfire-sightings-" + std::to_string(getpid()));
    std::printf(
        "| scene | runs | frames alive | something hidden | share | in the first second | off screen | under a "
        "control or the HUD | landing | enemy and hazard sightings under a control | pickups under a control |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n");
    double worst = 0.0;
    for (int scene : scenes) {
        Counts counts;
        for (int seed = firstSeed; seed <= lastSeed; ++seed) {
            std::filesystem::remove_all(root);
            Run run(content, root / "data", scene, static_cast<uint64_t>(seed), change);
            run.verbose = verbose;
            run.shotSpeed = ShotSpeedOf(scene);
            if (verbose) std::fprintf(stderr, "scene %d seed %d\n", scene, seed);
            run.Play(frames, counts);
        }
        const double share = Share(counts.hiddenFrames, counts.frames);
        worst = std::max(worst, share);
        std::printf("| %d | %d | %ld | %ld | %.2f%% | %ld | %ld | %ld | %ld | %.2f%% | %.2f%% |\n", scene,
                    lastSeed - firstSeed + 1, counts.frames, counts.hiddenFrames, share, counts.hiddenFirstSecond,
                    counts.offScreen, counts.underUi, counts.landing, Share(counts.underControl, counts.sightings),
                    Share(counts.pickupsUnderControl, counts.pickups));
    }
    std::filesystem::remove_all(root);
    std::printf("hidden threats: %.2f%%\n", worst);
    return 0;
}
