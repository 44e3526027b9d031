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

#include <filesystem>
#include <string>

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

/// Writes the scene named after the table row `index` with these object entries (comma-joined) and the template
/// "Shot" (a bare object) that the enemy's brain fires.
inline void WriteScene(rt::testing::Harness& h, int index, const std::string& objects) {
    h.WriteScene(kSceneFiles[index], R"({"name": ")" + std::string(catalogue::kScenes[index].name) +
                                         R"(", "templates": {"Shot": {"name": "Shot"}}, "objects": [)" + objects +
                                         "]}");
}

/// Sets the scene table to the two tutorials and the loading scene (empty until a test writes them) and opens
/// `index`.
inline void OpenTable(rt::testing::Harness& h, int index) {
    for (int i = 0; i < 3; ++i) {
        if (!std::filesystem::exists(h.Content() / "scenes" / kSceneFiles[i])) WriteScene(h, i, "");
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
inline std::string TutorialPlayer(int currentTlevel = 0, bool withProgress = true) {
    const std::string progress = withProgress ? R"(, "savingNum": "@Progress:SavingNumbers")" : "";
    return R"({"name": "Ground", "layer": "Ground", "components": [{"type": "BoxCollider2D", "size": [200, 1]}]},
        {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 1.5], "components": [
            {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 2]},
            {"type": "Playerr", "h": "@Player/H", "a": "@Player/A", "gun1": "@Player/gun1", "currentTlevel": )" +
           std::to_string(currentTlevel) + R"(, "joy": "@Canvas/Jump Joystick:JoyButton", "whatIsGround": ["Ground"],
             "groundCheck": "@Player/Feet", "joystick": "@Canvas/Fixed Joystick:Joystick")" +
           progress + R"(}],
         "children": [{"name": "H"}, {"name": "A", "active": false}, {"name": "gun1", "active": false},
                      {"name": "Feet", "position": [0, -1]}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Jump Joystick", "components": [{"type": "RectTransform"}, {"type": "JoyButton"}]},
            {"name": "Fixed Joystick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
            {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "Progress", "components": [{"type": "SavingNumbers"}]})";
}

/// An enemy "Enemy" at (10, 3) with a body and a box, a health component of `healthClass` ("EnemyTu" or
/// "EnemyHealthT2") with `maxHealth`, its floating bar "Bar" and a child "Gun". With `wired`, the health points at
/// the player, the bar, the gun and (the second tutorial's) brain; the brain fires the scene-local "Shot" template
/// every 0.1 s; without, only `maxHealth` is set.
inline std::string TutorialEnemy(const std::string& healthClass, int maxHealth = 20, bool wired = true) {
    std::string wiring;
    if (wired) {
        wiring = R"(, "player": "@Player:Playerr", "healthBar": "@Enemy/Bar:HealthBarenemyBehaviour")";
        if (healthClass == "EnemyHealthT2") wiring += R"(, "gun": "@Enemy/Gun", "enemyAI": "@Enemy:EnemyAIBrain")";
    }
    return R"({"name": "Enemy", "tag": "Enemy", "position": [10, 3], "components": [
            {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D"},
            {"type": "EnemyAIBrain", "startTimeBtwShots": 0.1, "projectTile": "template:Shot",
             "shootingPoint": "@Enemy/Gun"},
            {"type": ")" +
           healthClass + R"(", "maxHealth": )" + std::to_string(maxHealth) + wiring + R"(}],
         "children": [{"name": "Gun"}, {"name": "Bar", "components": [{"type": "Canvas"},
            {"type": "HealthBarenemyBehaviour", "slider": "@Enemy/Bar/Slider", "fill": "@Enemy/Bar/Slider",
             "gradient": {"keys": [{"time": 0, "color": [1, 0, 0]}, {"time": 1, "color": [0, 1, 0]}]}}],
            "children": [{"name": "Slider", "components": [{"type": "RectTransform"},
                {"type": "Slider", "interactable": false}, {"type": "Image"}]}]}]})";
}

/// A player's shot "Bullet", inactive until a test fires it, that stands still over the enemy and deals `damage`
/// when it touches.
inline std::string ShotOnTheEnemy(int damage) {
    return R"({"name": "Bullet", "active": false, "position": [10, 3], "components": [
            {"type": "BulletHard", "speed": 0, "damage": )" +
           std::to_string(damage) + R"(, "rb": "@Bullet"}, {"type": "Rigidbody2D", "gravityScale": 0},
            {"type": "BoxCollider2D", "size": [0.2, 0.2], "isTrigger": true}]})";
}

}  // namespace tutorial_test
