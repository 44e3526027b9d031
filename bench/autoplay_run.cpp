/*
 * Puts together by hand the runtime that the benches play. The constructor goes from options to
 * systems, then registration, then the opened scene, and AddEnemies clones into that scene
 * afterwards. BenchFolder supplies the data folder that the runtime is given.
 */
#include "autoplay_run.h"

#include "catalogue/scenes.h"
#include "platform/app/app.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"
#include "world/platform_generator.h"

#include "register_game.h"
#include <unistd.h>

#include <string>
#include <string_view>

#ifndef RUNFIRE_CONTENT_DIR
#define RUNFIRE_CONTENT_DIR "content"
#endif

namespace {

constexpr std::string_view kEnemyTemplate = "Run/EnemyM";
// The extra enemies stand along this stretch of the path, world x; the player starts at -3.
constexpr float kCrowdFirstX = 6.0f;
constexpr float kCrowdLastX = 300.0f;
// An enemy's centre above a platform's centre, as the platform's own enemy spot places it.
constexpr float kEnemyAbovePlatform = 1.3f;

}  // namespace

BenchFolder::BenchFolder()
    : root(std::filesystem::temp_directory_path() / ("runfire-run-bench-" + std::to_string(getpid()))) {}

// The error_code overload reports a failed removal instead of throwing out of a destructor, which
// would end the program.
BenchFolder::~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Each call returns the same path and wipes what was there, so a run still using the folder must
// be over first.
std::filesystem::path BenchFolder::FreshDataDir() const {
    const auto data = root / "data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    return data;
}

AutoplayRun::AutoplayRun(const std::filesystem::path& dataDir, Drawing drawing) {
    const rt::GameDefinition game = MakeGameDefinition();
    rt::RuntimeOptions options;
    options.contentDir = RUNFIRE_CONTENT_DIR;
    options.dataDir = dataDir;
    options.log.filePath = (dataDir / "runfire.log").string();
    runtime = std::make_unique<rt::Runtime>(options);
    rt::AddRuntimeSystems(*runtime, rt::RuntimeMode{true, game.makeAutoplay});
    // The display can only be swapped once AddRuntimeSystems has created the Graphics system.
    if (drawing == Drawing::Offscreen)
        runtime->GetSystem<rt::Graphics>()->SetDisplay(std::make_unique<rt::OffscreenBackend>());
    rt::RegisterRuntime(runtime->GetRegistry());
    game.registerComponents(runtime->GetRegistry());
    game.setUpRuntime(*runtime);
    runtime->Scenes().SetTable(game.scenes);
    runtime->Scenes().Open(catalogue::kMainGameMedium);
}

void AutoplayRun::AddEnemies(int count) {
    const rt::Template enemy = runtime->FindTemplate(kEnemyTemplate);
    const auto& heights = PlatformGenrator::kHeights;
    for (int i = 0; i < count; ++i) {
        // Takes the middle of each of `count` equal slices: with 3 enemies, 1/6, 1/2 and 5/6, so x
        // is 55, 153 and 251. A count of 0 never reaches the division.
        const float along = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float x = kCrowdFirstX + along * (kCrowdLastX - kCrowdFirstX);
        const float y = heights[static_cast<size_t>(i) % heights.size()] + kEnemyAbovePlatform;
        runtime->Clone(enemy, rt::Vec3{x, y, 0.0f}, 0.0f);
    }
}
