// Fixture scenes for the world's tests: a player rig whose controller and health are wired so that their frames run
// cleanly, and touches made by moving a body onto a thing for one physics step.
#pragma once

#include "hero/register_hero.h"
#include "platform/core/runtime.h"
#include "platform/physics/rigidbody2d.h"
#include "world/register_world.h"

#include "harness.h"

#include <array>
#include <string>
#include <string_view>

namespace rt::testing {

/// One frame of exactly one physics step, seconds.
inline constexpr double kStep = 1.0 / 50.0;

inline void RegisterForWorldTests(Registry& registry) {
    RegisterHero(registry);
    RegisterWorld(registry);
}

/// The sixteen gun holders of PlayerM, by weapon code 1..4 (pistol, rifle, shotgun, knife), primary first.
inline constexpr std::array<std::array<std::string_view, 4>, 4> kHolders{{
    {"gun1", "gunholder2", "gunHolder3", "gunHolder4"},
    {"rifleHolder1", "rifleHolder2", "rifleHolder3", "rifleHolder4"},
    {"shotGun1", "shotGun2", "shotGun3", "shotGun4"},
    {"knifeHolder1", "knifeHolder2", "knifeHolder3", "knifeHolder4"},
}};

/// Object entries (comma-joined, no brackets) for: "Player", tagged `tag`, a body that does not fall at (0, 0) with a
/// unit box, a PlayerM and its holders as children (the primary of `heldCode` on, everything else off); "Controls",
/// the controller's and the health's other objects; and "Health", a PlayerHealthM with its bar.
inline std::string PlayerRig(int heldCode = 1, std::string_view tag = "Player") {
    std::string holders;
    std::string wiring;
    for (size_t type = 0; type < kHolders.size(); ++type) {
        for (size_t i = 0; i < kHolders[type].size(); ++i) {
            const std::string name(kHolders[type][i]);
            const bool on = i == 0 && static_cast<int>(type) + 1 == heldCode;
            holders += std::string(holders.empty() ? "" : ", ") + R"({"name": ")" + name + R"(", "active": )" +
                       (on ? "true" : "false") + "}";
            wiring += R"(, ")" + name + R"(": "@Player/)" + name + R"(")";
        }
    }
    return R"({"name": "Player", "tag": ")" + std::string(tag) + R"(", "components": [
            {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D"},
            {"type": "PlayerM", "h": "@Controls/h", "a": "@Controls/a", "arrowL": "@Controls/ArrowLeft",
             "arrowR": "@Controls/ArrowRight", "joyStcik": "@Controls/Joystick", "joy": "@Controls/Jump",
             "groundCheck": "@Controls/GroundCheck", "gunsImage": "@Controls/Icon")" +
           wiring + R"(}],
          "children": [)" +
           holders + R"(]},
        {"name": "Controls", "children": [
            {"name": "h"}, {"name": "a"}, {"name": "ArrowLeft", "active": false}, {"name": "ArrowRight"},
            {"name": "Joystick", "active": false}, {"name": "GroundCheck"},
            {"name": "Jump", "components": [{"type": "JoyButton"}]}, {"name": "Icon", "components": [{"type": "Image"}]},
            {"name": "Joysticks"}, {"name": "Score"}, {"name": "Fighting"}, {"name": "GameOver", "active": false},
            {"name": "AnotherLife"}]},
        {"name": "Health", "components": [
            {"type": "PlayerHealthM", "playerObject": "@Player", "joysticks": "@Controls/Joysticks",
             "score": "@Controls/Score", "fightingS": "@Controls/Fighting", "gameOver": "@Controls/GameOver",
             "healthBar": "@Health"},
            {"type": "HealthBarPlayer", "slider": "@Health", "fill": "@Health"}, {"type": "Slider"},
            {"type": "Image"}]})";
}

/// A scene of the given object entries (comma-joined).
inline std::string SceneOf(const std::string& objects) {
    return R"({"name": "World", "objects": [)" + objects + "]}";
}

/// Moves `toucher` onto `thing` for one physics step, so that a contact (or a trigger entry) begins, then back
/// where it was for one more step, so that it ends.
inline void Touch(Harness& h, GameObject& toucher, const GameObject& thing) {
    const Vec3 home = toucher.transform.Position();
    toucher.transform.SetPosition(thing.transform.Position());
    h.Step(1, kStep);
    toucher.transform.SetPosition(home);
    if (auto* body = toucher.GetComponent<Rigidbody2D>()) body->SetVelocity({0.0f, 0.0f});  // no drift from the push
    h.Step(1, kStep);
}

}  // namespace rt::testing
