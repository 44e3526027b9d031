#include "autoplay/autoplay_bot.h"

#include "catalogue/layers.h"
#include "catalogue/names.h"
#include "catalogue/tags.h"
#include "hero/player_m.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider2d.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "world/dead_square.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

rt::LayerMask GroundMask() {
    return {*catalogue::LayerMask(catalogue::kGroundLayer.number)};
}

// Half the size of an object's collision box, world units; 0 without one.
rt::Vec2 HalfSize(const rt::GameObject& object) {
    const auto* box = object.GetComponent<rt::BoxCollider2D>();
    if (!box) return {};
    const rt::Vec3 scale = object.transform.LossyScale();
    return {0.5f * box->size.x * std::abs(scale.x), 0.5f * box->size.y * std::abs(scale.y)};
}

float HalfWidth(const rt::GameObject& object) {
    return HalfSize(object).x;
}

bool Visible(const rt::GameObject* control) {
    return control && control->ActiveInHierarchy();
}

}  // namespace

void AutoplayBot::Press(rt::Input& input, Thumb& thumb, Control which, const rt::GameObject& control, rt::Vec2 offset) {
    const rt::Vec2 centre = rt::CanvasRect(control).Center();
    const rt::Vec2 at{centre.x + offset.x, centre.y + offset.y};
    if (thumb.on == which) {
        input.PointerMove(thumb.id, at);
        ++thumb.frames;
        return;
    }
    if (thumb.on != Control::None) input.PointerUp(thumb.id, at);
    input.PointerDown(thumb.id, at);
    thumb.on = which;
    thumb.frames = 0;
}

void AutoplayBot::Lift(rt::Input& input, Thumb& thumb) {
    if (thumb.on == Control::None) return;
    input.PointerUp(thumb.id, {});
    thumb.on = Control::None;
    thumb.frames = 0;
}

AutoplayBot::Ahead AutoplayBot::LookAhead(rt::Runtime& runtime, rt::Vec3 player) {
    // Near the player first. What lies beyond kNearReach changes nothing the bot does, except whether any platform
    // lies ahead at all: when none is near, the look goes all the way.
    const Ahead near = LookAhead(runtime, player, kNearReach);
    if (near.nextLeft && *near.nextLeft <= player.x + kNearReach) return near;
    return LookAhead(runtime, player, std::numeric_limits<float>::infinity());
}

AutoplayBot::Ahead AutoplayBot::LookAhead(rt::Runtime& runtime, rt::Vec3 player, float reach) {
    Ahead ahead;
    const auto* world = runtime.GetSystem<rt::PhysicsWorld>();
    if (!world) return ahead;
    const int ground = catalogue::kGroundLayer.number;
    const rt::Scene& scene = runtime.Scenes().Active();
    // Everything looked at below reaches right of 1 unit behind the player: enemies ahead, the platform under
    // the feet, platforms and deadly squares ahead. All of it has a collision box, so the shapes from there to
    // `reach` ahead are every candidate. The answers are a flag, minima and a maximum: the order does not matter.
    constexpr float kFar = 1e9f;
    const float right = std::min(player.x + reach + kStaleReach, kFar);
    world->BoundsOverlapping({player.x - 1.0f - kStaleReach, -kFar}, {right, kFar}, shapes);
    for (const rt::Collider* collider : shapes) {
        const rt::GameObject& object = collider->GetObject();
        if (object.GetScene() != &scene || !object.ActiveInHierarchy() || object.IsDestroying()) continue;
        const bool enemy = object.tag == catalogue::kEnemyTag;
        const bool isGround = object.layer == ground;
        const bool hazard = object.GetComponent<DeadSquare>() != nullptr;
        if (!enemy && !isGround && !hazard) continue;  // a shot, a crate, the player: nothing to the bot
        const rt::Vec3 p = object.transform.Position();
        if (enemy && p.x > player.x - 1.0f && p.x < player.x + kFireRange && std::abs(p.y - player.y) < 8.0f)
            ahead.enemy = true;
        if (!isGround && !hazard) continue;  // an enemy's extent matters to nothing below
        const float half = HalfWidth(object);
        if (half <= 0.0f) continue;
        const float leftEdge = p.x - half;
        const float rightEdge = p.x + half;
        if (isGround) {
            // The platform under the player (or just left behind: the ground test still reaches it), and the
            // nearest one ahead, at whatever height.
            if (p.y < player.y && leftEdge <= player.x && rightEdge >= player.x - 1.0f)
                ahead.groundRight = std::max(ahead.groundRight.value_or(rightEdge), rightEdge);
            if (leftEdge > player.x && (!ahead.nextLeft || leftEdge < *ahead.nextLeft)) ahead.nextLeft = leftEdge;
        }
        if (hazard && rightEdge > player.x && std::abs(p.y - player.y) < 2.5f &&
            (!ahead.hazardLeft || leftEdge < *ahead.hazardLeft))
            ahead.hazardLeft = leftEdge;
    }
    return ahead;
}

bool AutoplayBot::JumpDue(rt::Runtime& runtime, const PlayerM& player, const Ahead& ahead) {
    // Standing on ground right under the feet, not only within the ground test's reach: that reach also takes in
    // a wall the player slides up and a platform top passed near the jump's highest point.
    if (!player.onGround || !player.rb || std::abs(player.rb->Velocity().y) > kStandingSpeed) return false;
    const rt::GameObject& body = player.GetObject();
    const rt::Vec3 p = body.transform.Position();
    const rt::Vec2 half = HalfSize(body);
    const rt::LayerMask ground = GroundMask();
    if (!rt::Physics2D::OverlapCircle(runtime, {p.x, p.y - half.y - kFootReach}, half.x, ground)) return false;
    const float front = p.x + half.x;
    if (ahead.hazardLeft && *ahead.hazardLeft - front <= kHazardLead) return true;
    // The run to the jump's highest point: run speed × rise time (jump speed over the player's gravity).
    const auto* world = runtime.GetSystem<rt::PhysicsWorld>();
    const float gravity = world ? std::abs(world->Gravity().y) : 9.81f;
    const float scale = player.rb->gravityScale;
    const float apexRun = scale * gravity > 0.0f ? player.runSpeed * PlayerM::kJumpSpeed / (scale * gravity) : 0.0f;
    if (ahead.nextLeft) {
        const bool gap = !ahead.groundRight || *ahead.groundRight < *ahead.nextLeft - 0.05f;
        return gap && *ahead.nextLeft - front <= apexRun;
    }
    // Nothing known ahead: jump where the ground ends or a wall rises.
    const bool gapAhead = rt::Physics2D::OverlapCircle(runtime, {p.x + 2.2f, p.y - 1.6f}, 0.5f, ground) == nullptr;
    const bool wallAhead = rt::Physics2D::OverlapCircle(runtime, {p.x + 1.3f, p.y + 0.3f}, 0.3f, ground) != nullptr;
    return gapAhead || wallAhead;
}

void AutoplayBot::SteerRightThumb(rt::Input& input, bool jumpDue, bool enemy, const rt::GameObject* fireButton,
                                  const rt::GameObject* jumpButton) {
    switch (right.on) {
        case Control::Jump:
            if (right.frames + 1 >= kJumpHoldFrames || !Visible(jumpButton)) {
                Lift(input, right);
            } else {
                Press(input, right, Control::Jump, *jumpButton);
            }
            return;
        case Control::Fire:
            // Off FIRE to jump, when the enemies are gone, or when the button vanished under the thumb.
            if (jumpDue || !enemy || !Visible(fireButton)) {
                Lift(input, right);
            } else {
                Press(input, right, Control::Fire, *fireButton);
            }
            return;
        default:
            break;
    }
    if (right.frames++ < kThumbTravelFrames) return;  // still on its way
    if (jumpDue && Visible(jumpButton)) {
        Press(input, right, Control::Jump, *jumpButton);
    } else if (enemy && Visible(fireButton)) {
        Press(input, right, Control::Fire, *fireButton);
    }
}

void AutoplayBot::SceneSwitched(rt::Runtime&) {
    controlsFound = false;
}

void AutoplayBot::FindControls(rt::Runtime& runtime) {
    static constexpr std::array<std::string_view, kControlNames> kNames{
        catalogue::kFixedJoystick, catalogue::kArrowRight, catalogue::kShootJoystick, catalogue::kJumpJoystick};
    for (auto& list : controls)
        list.clear();
    for (const rt::Scene* scene : {&runtime.Scenes().Active(), &runtime.Scenes().Survivors()}) {
        for (const auto& object : scene->Objects()) {
            for (size_t i = 0; i < kNames.size(); ++i) {
                if (object->name == kNames[i]) controls[i].push_back({object, object.get()});
            }
        }
    }
    controlsFound = true;
}

const rt::GameObject* AutoplayBot::ControlNamed(ControlName name) const {
    for (const Found& found : controls[name]) {
        if (!found.alive.expired() && found.object->ActiveInHierarchy() && !found.object->IsDestroyed())
            return found.object;
    }
    return nullptr;
}

void AutoplayBot::ReadInput(rt::Runtime& runtime) {
    rt::Input* input = runtime.GetSystem<rt::Input>();
    if (!input) return;
    PlayerM* player = PlayerM::playerM.IfAlive();
    if (!player || !player->IsActiveAndEnabled()) {
        Lift(*input, left);
        Lift(*input, right);
        return;
    }
    if (!controlsFound) FindControls(runtime);
    // Run right: the joystick pushed to its right edge, or the right arrow held.
    const rt::GameObject* stick = ControlNamed(kStick);
    const rt::GameObject* arrow = ControlNamed(kArrow);
    if (Visible(stick)) {
        Press(*input, left, Control::Move, *stick, {rt::CanvasRect(*stick).w * 0.5f, 0.0f});
    } else if (Visible(arrow)) {
        Press(*input, left, Control::Move, *arrow);
    } else {
        Lift(*input, left);
    }
    const Ahead ahead = LookAhead(runtime, player->GetTransform().Position());
    SteerRightThumb(*input, JumpDue(runtime, *player, ahead), ahead.enemy, ControlNamed(kFireName),
                    ControlNamed(kJumpName));
}
