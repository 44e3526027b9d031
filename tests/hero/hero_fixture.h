// A difficulty scene's player for the hero's tests: a body on a long ground, every gun holder, the touch controls,
// the fire button and magazine label found by name, and a health bar.
#pragma once

#include "hero/register_hero.h"
#include "platform/core/registry.h"

#include "game_layers.h"
#include "scene_json.h"
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hero_testing {

/// Names the game's layers and registers the hero's classes.
inline void RegisterForTests(rt::Registry& registry) {
    rt::testing::NameGameLayers(registry);
    RegisterHero(registry);
}

/// The holder children of the player, in PlayerM's field order.
inline constexpr const char* kHolders[] = {"gun1",         "gunholder2",   "gunHolder3",   "gunHolder4",
                                           "rifleHolder1", "rifleHolder2", "rifleHolder3", "rifleHolder4",
                                           "shotGun1",     "shotGun2",     "shotGun3",     "shotGun4",
                                           "knifeHolder1", "knifeHolder2", "knifeHolder3", "knifeHolder4"};

/// A scene named `sceneName` with the player standing on the ground at x = 0; `holderComponents` is put on every
/// holder (a JSON list of component entries), `extraObjects` appended to the roots (a JSON text starting with ",").
inline std::string PlayerScene(const std::string& sceneName, const std::string& holderComponents = "[]",
                               const std::string& extraObjects = "", float playerY = 1.5f) {
    using nlohmann::json;
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    const json holderList = json::parse(holderComponents);
    json playerM{{"h", "@Player/H"},
                 {"a", "@Player/A"},
                 {"arrowL", "@Canvas/ArrowLeft"},
                 {"arrowR", "@Canvas/ArrowRight"},
                 {"joyStcik", "@Canvas/Fixed Joystick"},
                 {"joy", "@Canvas/Jump Joystick:JoyButton"},
                 {"whatIsGround", {"Ground"}},
                 {"groundCheck", "@Player/Feet"},
                 {"gunsImage", "@Canvas/Weapon:Image"},
                 {"pistol", "circle"},
                 {"rifle", "bar"},
                 {"sniper", "panel"},
                 {"knife", "rounded"},
                 {"joystick", "@Canvas/Fixed Joystick:Joystick"}};
    std::vector<json> children{ObjectEntry("H"), ObjectEntry("A", {}, {}, {{"active", false}}),
                               ObjectEntry("Feet", {}, {}, {{"position", {0, -1}}}),
                               ObjectEntry("Muzzle", {}, {}, {{"position", {1, 0}}})};
    for (const char* holder : kHolders) {
        children.push_back({{"name", holder}, {"active", false}, {"components", holderList}});
        playerM[holder] = std::string("@Player/") + holder;
    }
    const auto control = [](const std::string& name, const std::string& type, json fields = json::object(),
                            bool active = true) {
        json extra = json::object();
        if (!active) extra["active"] = false;
        return ObjectEntry(name, {ComponentEntry("RectTransform"), ComponentEntry(type, std::move(fields))}, {}, extra);
    };
    std::vector<json> objects{
        ObjectEntry("Ground", {ComponentEntry("BoxCollider2D", {{"size", {200, 1}}})}, {}, {{"layer", "Ground"}}),
        ObjectEntry("Player",
                    {ComponentEntry("Rigidbody2D"), ComponentEntry("BoxCollider2D", {{"size", {1, 2}}}),
                     ComponentEntry("PlayerM", playerM)},
                    children, {{"tag", "Player"}, {"layer", "Player"}, {"position", {0, playerY}}}),
        ObjectEntry(
            "Canvas", {ComponentEntry("Canvas")},
            {control("Jump Joystick", "JoyButton"), control("Fixed Joystick", "Joystick"),
             control("ArrowLeft", "AxisButton", {{"value", -1}}, false),
             control("ArrowRight", "AxisButton", {{"value", 1}}, false), control("Shoot Joystick ", "ShootButton"),
             control("magazine", "Text"), control("Weapon", "Image")})};
    // The extra objects are a list's entries after a leading comma.
    if (const size_t comma = extraObjects.find(','); comma != std::string::npos) {
        for (const json& extra : json::parse("[" + extraObjects.substr(comma + 1) + "]"))
            objects.push_back(extra);
    }
    return json{{"name", sceneName}, {"objects", objects}}.dump();
}

}  // namespace hero_testing
