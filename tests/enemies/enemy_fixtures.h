// Pieces of fixture scenes shared by the enemy tests: the registration, a player with its health and bar, an
// enemy with its health, gun and floating bar, the kill counter, and small queries.
#pragma once

#include "catalogue/damage.h"
#include "enemies/register_enemies.h"
#include "hero/register_hero.h"

#include "harness.h"
#include "scene_json.h"

#include <string>
#include <vector>

namespace enemies_test {

/// The hero's and the enemies' classes.
inline void RegisterAll(rt::Registry& registry) {
    RegisterHero(registry);
    RegisterEnemies(registry);
}

/// Wraps object entries (and lists of them) into a scene.
template <class... Entries>
std::string Scene(const Entries&... entries) {
    return rt::testing::SceneText("S", rt::testing::Objects(entries...));
}

/// The player at (x, y), tagged "Player", with a body, a box and a health component of `healthClass`
/// ("PlayerHealthM", "PlayerHealth", or "" for none) wired to its own bar.
inline std::vector<nlohmann::json> Player(const std::string& healthClass, float x = 0.0f, float y = 0.0f) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    std::vector<nlohmann::json> components{ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                                           ComponentEntry("BoxCollider2D")};
    if (!healthClass.empty()) components.push_back(ComponentEntry(healthClass, {{"healthBar", "@PlayerBar"}}));
    const nlohmann::json slider =
        ObjectEntry("Slider", {ComponentEntry("RectTransform"), ComponentEntry("Slider", {{"interactable", false}}),
                               ComponentEntry("Image")});
    return {ObjectEntry("Player", components, {}, {{"tag", "Player"}, {"position", {x, y}}}),
            ObjectEntry("PlayerBar",
                        {ComponentEntry("Canvas"), ComponentEntry("HealthBarPlayer", {{"slider", "@PlayerBar/Slider"},
                                                                                      {"fill", "@PlayerBar/Slider"}})},
                        {slider})};
}

/// The kill counter with its label at Canvas/Score.
inline nlohmann::json Counter() {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    return ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                       {ObjectEntry("Score", {ComponentEntry("Text"),
                                              ComponentEntry("ScoreCounter", {{"scoreT", "@Canvas/Score"}})})});
}

/// An enemy of health class `healthClass` named `name` at (x, 0), with `maxHealth`, a child "Gun" (wired where
/// the class has the field) and a floating bar "Bar" whose slider runs 0..maxHealth from red to green.
inline nlohmann::json Enemy(const std::string& healthClass, const std::string& name = "Enemy", int maxHealth = 20,
                            float x = 0.0f) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    nlohmann::json health{{"maxHealth", maxHealth}, {"healthBar", "@" + name + "/Bar"}};
    if (healthClass != "EnemyHealth") health["gun"] = "@" + name + "/Gun";
    const nlohmann::json gradient{{"keys", {{{"time", 0}, {"color", {1, 0, 0}}}, {{"time", 1}, {"color", {0, 1, 0}}}}}};
    const nlohmann::json slider =
        ObjectEntry("Slider", {ComponentEntry("RectTransform", {{"size", {80, 10}}}),
                               ComponentEntry("Slider", {{"interactable", false}}), ComponentEntry("Image")});
    const nlohmann::json bar = ObjectEntry(
        "Bar",
        {ComponentEntry("Canvas"), ComponentEntry("HealthBarenemyBehaviour", {{"slider", "@" + name + "/Bar/Slider"},
                                                                              {"fill", "@" + name + "/Bar/Slider"},
                                                                              {"offset", {0, 1.5, 0}},
                                                                              {"gradient", gradient}})},
        {slider});
    return ObjectEntry(name, {ComponentEntry(healthClass, health)}, {ObjectEntry("Gun"), bar},
                       {{"tag", "Enemy"}, {"position", {x, 0}}});
}

/// The enemy damage entry on an object, as the player's shots reach it; nullptr when it has none.
inline catalogue::EnemyDamageEntry* EntryOf(const rt::GameObject& object) {
    for (const auto& component : object.Components()) {
        if (auto* entry = dynamic_cast<catalogue::EnemyDamageEntry*>(component.get())) return entry;
    }
    return nullptr;
}

/// Root objects of the active scene with that name that are not being destroyed.
inline int CountRoots(rt::Runtime& runtime, const std::string& name) {
    int count = 0;
    for (const rt::GameObject* root : runtime.Scenes().Active().Roots()) {
        if (root->name == name && !root->IsDestroying() && !root->IsDestroyed()) ++count;
    }
    return count;
}

}  // namespace enemies_test
