// Fixture scenes for the world's tests: a player rig whose controller and health are wired so that their frames run
// cleanly, and touches made by moving a body onto a thing for one physics step.
#pragma once

#include "hero/register_hero.h"
#include "platform/core/runtime.h"
#include "platform/physics/rigidbody2d.h"
#include "world/register_world.h"

#include "harness.h"
#include "scene_json.h"
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

/// Object entries for: "Player", tagged `tag`, a body that does not fall at (0, 0) with a
/// unit box, a PlayerM and its holders as children (the primary of `heldCode` on, everything else off); "Controls",
/// the controller's and the health's other objects; and "Health", a PlayerHealthM with its bar.
inline std::vector<nlohmann::json> PlayerRig(int heldCode = 1, std::string_view tag = "Player") {
    using nlohmann::json;
    json playerM{{"h", "@Controls/h"},
                 {"a", "@Controls/a"},
                 {"arrowL", "@Controls/ArrowLeft"},
                 {"arrowR", "@Controls/ArrowRight"},
                 {"joyStcik", "@Controls/Joystick"},
                 {"joy", "@Controls/Jump"},
                 {"groundCheck", "@Controls/GroundCheck"},
                 {"gunsImage", "@Controls/Icon"}};
    std::vector<json> holders;
    for (size_t type = 0; type < kHolders.size(); ++type) {
        for (size_t i = 0; i < kHolders[type].size(); ++i) {
            const std::string name(kHolders[type][i]);
            const bool on = i == 0 && static_cast<int>(type) + 1 == heldCode;
            holders.push_back(ObjectEntry(name, {}, {}, {{"active", on}}));
            playerM[name] = "@Player/" + name;
        }
    }
    const json off{{"active", false}};
    const std::vector<json> controls{ObjectEntry("h"),
                                     ObjectEntry("a"),
                                     ObjectEntry("ArrowLeft", {}, {}, off),
                                     ObjectEntry("ArrowRight"),
                                     ObjectEntry("Joystick", {}, {}, off),
                                     ObjectEntry("GroundCheck"),
                                     ObjectEntry("Jump", {ComponentEntry("JoyButton")}),
                                     ObjectEntry("Icon", {ComponentEntry("Image")}),
                                     ObjectEntry("Joysticks"),
                                     ObjectEntry("Score"),
                                     ObjectEntry("Fighting"),
                                     ObjectEntry("GameOver", {}, {}, off),
                                     ObjectEntry("AnotherLife")};
    const json health{{"playerObject", "@Player"},        {"joysticks", "@Controls/Joysticks"},
                      {"score", "@Controls/Score"},       {"fightingS", "@Controls/Fighting"},
                      {"gameOver", "@Controls/GameOver"}, {"healthBar", "@Health"}};
    return {ObjectEntry("Player",
                        {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}), ComponentEntry("BoxCollider2D"),
                         ComponentEntry("PlayerM", playerM)},
                        holders, {{"tag", std::string(tag)}}),
            ObjectEntry("Controls", {}, controls),
            ObjectEntry("Health", {ComponentEntry("PlayerHealthM", health),
                                   ComponentEntry("HealthBarPlayer", {{"slider", "@Health"}, {"fill", "@Health"}}),
                                   ComponentEntry("Slider"), ComponentEntry("Image")})};
}

/// A scene "World" of the given object entries (and lists of them).
template <class... Entries>
std::string SceneOf(const Entries&... entries) {
    return SceneText("World", Objects(entries...));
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
