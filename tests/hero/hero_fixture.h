// A difficulty scene's player for the hero's tests: a body on a long ground, every gun holder, the touch controls,
// the fire button and magazine label found by name, and a health bar.
#pragma once

#include "hero/register_hero.h"
#include "platform/core/registry.h"

#include "game_layers.h"

#include <string>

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
    std::string holders;
    std::string wiring;
    for (const char* holder : kHolders) {
        holders +=
            std::string(R"(, {"name": ")") + holder + R"(", "active": false, "components": )" + holderComponents + "}";
        wiring += std::string(R"(, ")") + holder + R"(": "@Player/)" + holder + R"(")";
    }
    return R"({"name": ")" + sceneName + R"(", "objects": [
        {"name": "Ground", "layer": "Ground", "components": [{"type": "BoxCollider2D", "size": [200, 1]}]},
        {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, )" +
           std::to_string(playerY) + R"(], "components": [
            {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [1, 2]},
            {"type": "PlayerM", "h": "@Player/H", "a": "@Player/A", "arrowL": "@Canvas/ArrowLeft",
             "arrowR": "@Canvas/ArrowRight", "joyStcik": "@Canvas/Fixed Joystick",
             "joy": "@Canvas/Jump Joystick:JoyButton", "whatIsGround": ["Ground"], "groundCheck": "@Player/Feet",
             "gunsImage": "@Canvas/Weapon:Image", "pistol": "circle", "rifle": "bar", "sniper": "panel",
             "knife": "rounded", "joystick": "@Canvas/Fixed Joystick:Joystick")" +
           wiring + R"(}],
         "children": [{"name": "H"}, {"name": "A", "active": false}, {"name": "Feet", "position": [0, -1]},
                      {"name": "Muzzle", "position": [1, 0]})" +
           holders + R"(]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Jump Joystick", "components": [{"type": "RectTransform"}, {"type": "JoyButton"}]},
            {"name": "Fixed Joystick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
            {"name": "ArrowLeft", "active": false, "components": [{"type": "RectTransform"},
                {"type": "AxisButton", "value": -1}]},
            {"name": "ArrowRight", "active": false, "components": [{"type": "RectTransform"},
                {"type": "AxisButton", "value": 1}]},
            {"name": "Shoot Joystick ", "components": [{"type": "RectTransform"}, {"type": "ShootButton"}]},
            {"name": "magazine", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Weapon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})" +
           extraObjects + "]}";
}

}  // namespace hero_testing
