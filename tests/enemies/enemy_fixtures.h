// Pieces of fixture scenes shared by the enemy tests: the registration, a player with its health and bar, an
// enemy with its health, gun and floating bar, the kill counter, and small queries.
#pragma once

#include "catalogue/damage.h"
#include "enemies/register_enemies.h"
#include "hero/register_hero.h"

#include "harness.h"

#include <string>

namespace enemies_test {

/// The hero's and the enemies' classes.
inline void RegisterAll(rt::Registry& registry) {
    RegisterHero(registry);
    RegisterEnemies(registry);
}

/// Wraps object entries into a scene.
inline std::string Scene(const std::string& objects) {
    return R"({"name": "S", "objects": [)" + objects + "]}";
}

/// The player at (x, y), tagged "Player", with a body, a box and a health component of `healthClass`
/// ("PlayerHealthM", "PlayerHealth", or "" for none) wired to its own bar.
inline std::string Player(const std::string& healthClass, float x = 0.0f, float y = 0.0f) {
    std::string health;
    if (!healthClass.empty()) health = R"(, {"type": ")" + healthClass + R"(", "healthBar": "@PlayerBar"})";
    return R"({"name": "Player", "tag": "Player", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D"})" + health +
           R"(]},
        {"name": "PlayerBar", "components": [{"type": "Canvas"},
            {"type": "HealthBarPlayer", "slider": "@PlayerBar/Slider", "fill": "@PlayerBar/Slider"}],
         "children": [{"name": "Slider", "components": [{"type": "RectTransform"},
            {"type": "Slider", "interactable": false}, {"type": "Image"}]}]})";
}

/// The kill counter with its label at Canvas/Score.
inline std::string Counter() {
    return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Score",
        "components": [{"type": "Text"}, {"type": "ScoreCounter", "scoreT": "@Canvas/Score"}]}]})";
}

/// An enemy of health class `healthClass` named `name` at (x, 0), with `maxHealth`, a child "Gun" (wired where
/// the class has the field) and a floating bar "Bar" whose slider runs 0..maxHealth from red to green.
inline std::string Enemy(const std::string& healthClass, const std::string& name = "Enemy", int maxHealth = 20,
                         float x = 0.0f) {
    const std::string gun = healthClass == "EnemyHealth" ? "" : R"(, "gun": "@)" + name + R"(/Gun")";
    return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) +
           R"(, 0], "components": [{"type": ")" + healthClass + R"(", "maxHealth": )" + std::to_string(maxHealth) +
           R"(, "healthBar": "@)" + name + "/Bar\"" + gun + R"(}],
        "children": [{"name": "Gun"}, {"name": "Bar", "components": [{"type": "Canvas"},
            {"type": "HealthBarenemyBehaviour", "slider": "@)" +
           name + R"(/Bar/Slider", "fill": "@)" + name + R"(/Bar/Slider", "offset": [0, 1.5, 0],
             "gradient": {"keys": [{"time": 0, "color": [1, 0, 0]}, {"time": 1, "color": [0, 1, 0]}]}}],
            "children": [{"name": "Slider", "components": [{"type": "RectTransform", "size": [80, 10]},
                {"type": "Slider", "interactable": false}, {"type": "Image"}]}]}]})";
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
