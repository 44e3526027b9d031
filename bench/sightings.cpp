// How often the run's camera puts enemies, deadly squares and pickups under the touch controls: autoplay runs of
// the three run scenes, and in every frame each such object on screen is one sighting; a sighting whose centre lies
// on the joystick (or the arrows), FIRE or JUMP is one under a control. Prints a table per scene.
//
//     build/bench/sightings                                  # scenes 4 5 6, seeds 1-10, 3,600 frames each
//     build/bench/sightings --scenes 5 --size 8 --offset-y -2 # try another camera (size, offset) on the same runs
#include "catalogue/layers.h"
#include "catalogue/names.h"
#include "catalogue/tags.h"
#include "platform/app/app.h"
#include "platform/core/runtime.h"
#include "platform/physics/box_collider2d.h"
#include "platform/render/camera.h"
#include "platform/storage/files.h"
#include "platform/ui/canvas.h"
#include "progress/camera_follow.h"
#include "progress/player_data.h"
#include "world/dead_square.h"

#include "register_game.h"
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <array>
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

// Counted per object and per frame: one enemy on screen for 60 frames adds 60 sightings. Pickups
// are kept apart from `sightings`, and each under-control count is a part of its own total.
struct Counts {
    long sightings = 0;
    long underControl = 0;
    long pickups = 0;
    long pickupsUnderControl = 0;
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
        // Starts at 1 because the constructor has already played a frame: with 3,600 frames, up to
        // 3,599 are counted here, and with 1 none is.
        for (int frame = 1; frame < frames && !runtime->QuitRequested(); ++frame) {
            runtime->RunFrame(kFrameSeconds);
            Count(counts);
        }
    }

private:
    void Count(Counts& counts) {
        const rt::GameObject* player = runtime->FindByTag(catalogue::kPlayerTag);
        const rt::Camera* camera = rt::Camera::Main(*runtime);
        if (!player || !camera) return;  // the run is over: nothing is played under the controls
        // The rectangles are read anew each frame, and a control that is not found is left out, so
        // a scene need not hold all five names.
        std::vector<rt::Rect> controls;
        for (std::string_view name : kControls) {
            if (const rt::GameObject* control = runtime->FindByName(name)) controls.push_back(rt::CanvasRect(*control));
        }
        for (const auto& object : runtime->Scenes().Active().Objects()) {
            if (!object->ActiveInHierarchy() || object->IsDestroying()) continue;
            const Kind kind = KindOf(*object);
            if (kind == Kind::None) continue;
            // Only the object's position is tested: one whose position is off screen is no
            // sighting, even if its edge still shows. Points exactly on the border count.
            const rt::Vec2 at = camera->WorldToScreen(object->transform.Position());
            if (at.x < 0 || at.y < 0 || at.x > kCanvasWidth || at.y > kCanvasHeight) continue;
            // Stays one flag for all controls, so a point inside two overlapping rectangles still
            // adds 1. Edges are inclusive: with x = 100 and w = 50, a point at 150 is under the
            // control and one at 151 is not.
            bool under = false;
            for (const rt::Rect& r : controls)
                under = under || (at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h);
            (kind == Kind::Threat ? counts.sightings : counts.pickups) += 1;
            (kind == Kind::Threat ? counts.underControl : counts.pickupsUnderControl) += under;
        }
    }

    std::unique_ptr<rt::Runtime> runtime;
};

// A percentage: 3 of 12 gives 25. With nothing sighted it gives 0 and avoids dividing by zero.
double Share(long part, long whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"sightings: enemies, deadly squares and pickups under the touch controls in autoplay runs"};
    std::vector<int> scenes{4, 5, 6};
    int firstSeed = 1, lastSeed = 10, frames = 3600;
    CameraChange change;
    std::string content = RUNFIRE_CONTENT_DIR;
    float size = 0, offsetX = 0, offsetY = 0;
    app.add_option("--content-dir", content, "scenes and templates to play")->check(CLI::ExistingDirectory);
    app.add_option("--scenes", scenes, "run scenes to play")->check(CLI::Range(4, 6));
    app.add_option("--first-seed", firstSeed)->check(CLI::Range(1, 1000000));
    app.add_option("--last-seed", lastSeed)->check(CLI::Range(1, 1000000));
    app.add_option("--frames", frames, "frames per run")->check(CLI::Range(1, 1000000));
    auto* sizeOption = app.add_option("--size", size, "the camera's half-height instead of the scene's");
    auto* xOption = app.add_option("--offset-x", offsetX, "the camera's offset from the player instead");
    auto* yOption = app.add_option("--offset-y", offsetY, "the camera's offset from the player instead");
    CLI11_PARSE(app, argc, argv);
    // An option tests true only when it was given, so `--offset-x 0` overrides the scene while
    // leaving it out does not.
    if (*sizeOption) change.size = size;
    if (*xOption) change.offsetX = offsetX;
    if (*yOption) change.offsetY = offsetY;

    // The process id keeps two runs of the program at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("runfire-sightings-" + std::to_string(getpid()));
    std::printf(
        "| scene | runs | enemy and hazard sightings | under a control | share | pickup sightings | "
        "under a control | share |\n|---|---|---|---|---|---|---|---|\n");
    for (int scene : scenes) {
        // One set of counts per scene, summed over its seeds, so the shares weigh every sighting
        // equally and not every run.
        Counts counts;
        for (int seed = firstSeed; seed <= lastSeed; ++seed) {
            // Each seed starts without the previous run's saves. That run's runtime is already
            // gone here, since `run` ends with the loop body.
            std::filesystem::remove_all(root);
            Run run(content, root / "data", scene, static_cast<uint64_t>(seed), change);
            run.Play(frames, counts);
        }
        std::printf("| %d | %d | %ld | %ld | %.2f%% | %ld | %ld | %.2f%% |\n", scene, lastSeed - firstSeed + 1,
                    counts.sightings, counts.underControl, Share(counts.underControl, counts.sightings), counts.pickups,
                    counts.pickupsUnderControl, Share(counts.pickupsUnderControl, counts.pickups));
    }
    std::filesystem::remove_all(root);
    return 0;
}
