#include "autoplay/autoplay_bot.h"

#include "catalogue/layers.h"
#include "catalogue/names.h"
#include "catalogue/tags.h"
#include "hero/player_m.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/canvas.h"
#include "world/dead_square.h"

namespace {

rt::LayerMask GroundMask() {
    return {*catalogue::LayerMask(catalogue::kGroundLayer.number)};
}

}  // namespace

void AutoplayBot::Hold(rt::Input& input, Finger& finger, const rt::GameObject* control, bool on, rt::Vec2 offset) {
    on = on && control && control->ActiveInHierarchy();
    if (on) {
        const rt::Vec2 centre = rt::CanvasRect(*control).Center();
        const rt::Vec2 at{centre.x + offset.x, centre.y + offset.y};
        if (finger.down) {
            input.PointerMove(finger.id, at);
        } else {
            input.PointerDown(finger.id, at);
        }
    } else if (finger.down) {
        input.PointerUp(finger.id, {});
    }
    finger.down = on;
}

AutoplayBot::Ahead AutoplayBot::LookAhead(rt::Runtime& runtime, rt::Vec3 player) {
    Ahead ahead;
    for (const auto& object : runtime.Scenes().Active().Objects()) {
        if (!object->ActiveInHierarchy() || object->IsDestroying()) continue;
        const rt::Vec3 p = object->transform.Position();
        if (object->tag == catalogue::kEnemyTag && p.x > player.x - 1.0f && p.x < player.x + kFireRange &&
            std::abs(p.y - player.y) < 8.0f)
            ahead.enemy = true;
        if (!ahead.hazard && p.x > player.x - 0.5f && p.x < player.x + 3.2f && std::abs(p.y - player.y) < 2.5f &&
            object->GetComponent<DeadSquare>())
            ahead.hazard = true;
        if (ahead.enemy && ahead.hazard) break;
    }
    return ahead;
}

void AutoplayBot::ReadInput(rt::Runtime& runtime) {
    rt::Input* input = runtime.GetSystem<rt::Input>();
    if (!input) return;
    PlayerM* player = PlayerM::playerM.Alive() ? PlayerM::playerM.Get() : nullptr;
    const bool playing = player && player->IsActiveAndEnabled();
    const rt::GameObject* stick = runtime.FindByName(catalogue::kFixedJoystick);
    const rt::GameObject* arrow = runtime.FindByName(catalogue::kArrowRight);
    const rt::GameObject* jumpButton = runtime.FindByName(catalogue::kJumpJoystick);
    const rt::GameObject* fireButton = runtime.FindByName(catalogue::kShootJoystick);
    if (!playing) {
        Hold(*input, move, nullptr, false);
        Hold(*input, jump, nullptr, false);
        Hold(*input, fire, nullptr, false);
        return;
    }
    // Run right: the joystick pushed to its right edge, or the right arrow held.
    if (stick) {
        Hold(*input, move, stick, true, {rt::CanvasRect(*stick).w * 0.5f, 0.0f});
    } else {
        Hold(*input, move, arrow, true);
    }

    const rt::Vec3 p = player->GetTransform().Position();
    const rt::LayerMask ground = GroundMask();
    const Ahead ahead = LookAhead(runtime, p);
    const bool gapAhead = rt::Physics2D::OverlapCircle(runtime, {p.x + 2.2f, p.y - 1.6f}, 0.5f, ground) == nullptr;
    const bool wallAhead = rt::Physics2D::OverlapCircle(runtime, {p.x + 1.3f, p.y + 0.3f}, 0.3f, ground) != nullptr;
    if (jump.down) {
        if (++jumpFrames >= kJumpHoldFrames) Hold(*input, jump, jumpButton, false);
    } else if ((gapAhead || wallAhead || ahead.hazard) && player->onGround) {
        jumpFrames = 0;
        Hold(*input, jump, jumpButton, true);
    }
    Hold(*input, fire, fireButton, ahead.enemy);
}
