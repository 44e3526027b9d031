// Test fixtures for the progress module: the game's scene table over small scene files, so that loads by index
// and scene-name tests behave as in the game.
#pragma once

#include "ads/register_ads.h"
#include "catalogue/scenes.h"
#include "enemies/register_enemies.h"
#include "platform/core/scene_manager.h"
#include "progress/register_progress.h"
#include "sound/register_sound.h"

#include "harness.h"
#include "scene_json.h"
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace rt::testing {

/// The progress components with the sound managers, the ad manager and the kill counter they reach.
inline void RegisterProgressAndNeighbours(Registry& registry) {
    RegisterSound(registry);
    RegisterAds(registry);
    RegisterEnemies(registry);
    RegisterProgress(registry);
}

/// Installs the game's scene table (the first `count` rows); each scene file is empty unless `objects` gives its
/// object entries for that index. The scene keeps the table's name.
inline void InstallSceneTable(Harness& h, const std::map<int, std::vector<nlohmann::json>>& objects = {},
                              size_t count = catalogue::kScenes.size()) {
    std::vector<SceneEntry> table;
    for (size_t i = 0; i < count; ++i) {
        const catalogue::SceneEntry& row = catalogue::kScenes[i];
        const auto found = objects.find(row.index);
        h.WriteScene(
            std::string(row.file),
            SceneText(std::string(row.name), found == objects.end() ? std::vector<nlohmann::json>{} : found->second));
        table.push_back({row.index, std::string(row.name), std::string(row.file)});
    }
    h.Rt().Scenes().SetTable(std::move(table));
}

/// The name of the active scene.
[[nodiscard]] inline std::string ActiveScene(Harness& h) {
    return h.Rt().Scenes().Active().Name();
}

/// The information lines logged so far.
[[nodiscard]] inline std::vector<std::string> InfoLines(Harness& h) {
    std::vector<std::string> out;
    for (const auto& line : h.Rt().GetLog().Captured())
        if (!line.error) out.push_back(line.text);
    return out;
}

}  // namespace rt::testing
