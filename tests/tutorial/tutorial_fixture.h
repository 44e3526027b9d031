// Fixture scenes for the tutorial tests: the three scenes the tutorials load by index, a tutorial player standing on
// the ground with its controls and the progress component, the message label, and the two tutorial enemies.
#pragma once

#include "catalogue/scenes.h"
#include "enemies/register_enemies.h"
#include "hero/register_hero.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "progress/register_progress.h"
#include "tutorial/register_tutorial.h"
#include "world/register_world.h"

#include "game_layers.h"
#include "harness.h"
#include "scene_json.h"
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tutorial_test {

/// One frame of exactly one physics step, seconds.
inline constexpr double kStep = 1.0 / 50.0;
/// Frames of kStep in the enemies' 2-second wait.
inline constexpr int kWaitFrames = 100;

/// Names the game's layers and registers every class the tutorial scenes use.
inline void RegisterForTutorialTests(rt::Registry& registry) {
    rt::testing::NameGameLayers(registry);
    RegisterHero(registry);
    RegisterEnemies(registry);
    RegisterWorld(registry);
    RegisterProgress(registry);
    RegisterTutorial(registry);
}

/// The scene files of the first three scene-table rows.
inline constexpr const char* kSceneFiles[] = {"tutorial1.json", "tutorial2.json", "loading.json"};

/// Writes the scene named after the table row `index` with these object entries and the template "Shot" (a bare
/// object) that the enemy's brain fires.
inline void WriteScene(rt::testing::Harness& h, int index, std::vector<nlohmann::json> objects) {
    h.WriteScene(kSceneFiles[index],
                 rt::testing::SceneText(std::string(catalogue::kScenes[index].name), std::move(objects),
                                        {{"templates", {{"Shot", rt::testing::ObjectEntry("Shot")}}}}));
}

/// Sets the scene table to the two tutorials and the loading scene (empty until a test writes them) and opens
/// `index`.
inline void OpenTable(rt::testing::Harness& h, int index) {
    for (int i = 0; i < 3; ++i) {
        if (!std::filesystem::exists(h.Content() / "scenes" / kSceneFiles[i])) WriteScene(h, i, {});
    }
    h.Rt().Scenes().SetTable({{catalogue::kTutorial1, std::string(catalogue::kTutorial1Name), kSceneFiles[0]},
                              {catalogue::kTutorial2, std::string(catalogue::kTutorial2Name), kSceneFiles[1]},
                              {catalogue::kLoading, std::string(catalogue::kLoadingName), kSceneFiles[2]}});
    h.Rt().Scenes().Open(index);
}

/// The name of the active scene.
[[nodiscard]] inline std::string ActiveScene(rt::testing::Harness& h) {
    return h.Rt().Scenes().Active().Name();
}

/// Object entries: the ground, "Player" (tagged "Player", a body without gravity standing on the ground at x = 0,
/// a Playerr with `currentTlevel` wired to its children H, A, gun1 and Feet, the canvas controls and, when
/// `withProgress`, the progress component), "Canvas" (Jump Joystick, Fixed Joystick, Message) and "Progress".
inline std::vector<nlohmann::json> TutorialPlayer(int currentTlevel = 0, bool withProgress = true) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    nlohmann::json playerr{{"h", "@Player/H"},
                           {"a", "@Player/A"},
                           {"gun1", "@Player/gun1"},
                           {"currentTlevel", currentTlevel},
                           {"joy", "@Canvas/Jump Joystick:JoyButton"},
                           {"whatIsGround", {"Ground"}},
                           {"groundCheck", "@Player/Feet"},
                           {"joystick", "@Canvas/Fixed Joystick:Joystick"}};
    if (withProgress) playerr["savingNum"] = "@Progress:SavingNumbers";
    const auto control = [](const std::string& name, const std::string& type) {
        return ObjectEntry(name, {ComponentEntry("RectTransform"), ComponentEntry(type)});
    };
    return {ObjectEntry("Ground", {ComponentEntry("BoxCollider2D", {{"size", {200, 1}}})}, {}, {{"layer", "Ground"}}),
            ObjectEntry("Player",
                        {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                         ComponentEntry("BoxCollider2D", {{"size", {1, 2}}}), ComponentEntry("Playerr", playerr)},
                        {ObjectEntry("H"), ObjectEntry("A", {}, {}, {{"active", false}}),
                         ObjectEntry("gun1", {}, {}, {{"active", false}}),
                         ObjectEntry("Feet", {}, {}, {{"position", {0, -1}}})},
                        {{"tag", "Player"}, {"layer", "Player"}, {"position", {0, 1.5}}}),
            ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                        {control("Jump Joystick", "JoyButton"), control("Fixed Joystick", "Joystick"),
                         control("Message", "Text")}),
            ObjectEntry("Progress", {ComponentEntry("SavingNumbers")})};
}

/// An enemy "Enemy" at (10, 3) with a body and a box, a health component of `healthClass` ("EnemyTu" or
/// "EnemyHealthT2") with `maxHealth`, its floating bar "Bar" and a child "Gun". With `wired`, the health points at
/// the player, the bar, the gun and (the second tutorial's) brain; the brain fires the scene-local "Shot" template
/// every 0.1 s; without, only `maxHealth` is set.
inline nlohmann::json TutorialEnemy(const std::string& healthClass, int maxHealth = 20, bool wired = true) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    nlohmann::json health{{"maxHealth", maxHealth}};
    if (wired) {
        health.update({{"player", "@Player:Playerr"}, {"healthBar", "@Enemy/Bar:HealthBarenemyBehaviour"}});
        if (healthClass == "EnemyHealthT2") health.update({{"gun", "@Enemy/Gun"}, {"enemyAI", "@Enemy:EnemyAIBrain"}});
    }
    const nlohmann::json gradient{{"keys", {{{"time", 0}, {"color", {1, 0, 0}}}, {{"time", 1}, {"color", {0, 1, 0}}}}}};
    return ObjectEntry(
        "Enemy",
        {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}), ComponentEntry("BoxCollider2D"),
         ComponentEntry(
             "EnemyAIBrain",
             {{"startTimeBtwShots", 0.1}, {"projectTile", "template:Shot"}, {"shootingPoint", "@Enemy/Gun"}}),
         ComponentEntry(healthClass, health)},
        {ObjectEntry("Gun"),
         ObjectEntry(
             "Bar",
             {ComponentEntry("Canvas"),
              ComponentEntry("HealthBarenemyBehaviour",
                             {{"slider", "@Enemy/Bar/Slider"}, {"fill", "@Enemy/Bar/Slider"}, {"gradient", gradient}})},
             {ObjectEntry("Slider", {ComponentEntry("RectTransform"),
                                     ComponentEntry("Slider", {{"interactable", false}}), ComponentEntry("Image")})})},
        {{"tag", "Enemy"}, {"position", {10, 3}}});
}

/// A player's shot "Bullet", inactive until a test fires it, that stands still over the enemy and deals `damage`
/// when it touches.
inline nlohmann::json ShotOnTheEnemy(int damage) {
    using rt::testing::ComponentEntry;
    return rt::testing::ObjectEntry(
        "Bullet",
        {ComponentEntry("BulletHard", {{"speed", 0}, {"damage", damage}, {"rb", "@Bullet"}}),
         ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
         ComponentEntry("BoxCollider2D", {{"size", {0.2, 0.2}}, {"isTrigger", true}})},
        {}, {{"active", false}, {"position", {10, 3}}});
}

}  // namespace tutorial_test
