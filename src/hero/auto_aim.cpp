/*
 * Aims by taking the angle of the line from its own position to the target.
 */
#include "hero/auto_aim.h"

#include "platform/core/game_object.h"

#include <cmath>

void AutoAim::OnFrame() {
    const rt::Vec3 target = currentTarget->transform.Position();
    const rt::Vec3 own = GetTransform().Position();
    // The factor turns radians into degrees: a target 1 right and 1 up gives 45.
    const float degrees = std::atan2(target.y - own.y, target.x - own.x) * 57.29578f;
    GetTransform().SetRotation(degrees);
}
