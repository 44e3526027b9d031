/*
 * Moves the camera along its own x axis while an arrow key is down, by speed times frame time, and
 * checks its world x against the limits before each move.
 */
#include "progress/camera_controller.h"

#include "platform/base/number_text.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

#include <cmath>
#include <numbers>

void CamerController::OnStart() {
    cameraX = GetTransform().Position().x;
}

void CamerController::OnFrame() {
    const rt::Input* input = GetRuntime().GetSystem<rt::Input>();
    if (!input) return;
    // Both limits are tested against where the camera stood before this frame's moves.
    const float x = GetTransform().Position().x;
    // The limit is tested before the step, not after: at speed 6 and 0.02 s the step is 0.12, so a
    // camera at 9.95 with a right limit of 10 ends at 10.07.
    const float step = speed * Time().DeltaTime();
    if (input->IsKeyDown(rt::Key::Right) && x < clampRight) Pan(step);
    if (input->IsKeyDown(rt::Key::Left) && x > clampLeft) Pan(-step);
    if (input->IsKeyDown(rt::Key::Space)) LogStartingX();
}

void CamerController::LogStartingX() {
    Logger().Info(rt::NumberText(cameraX));  // shortest form: "12.5", "-3"
}

void CamerController::Pan(float distance) {
    rt::Transform& transform = GetTransform();
    // Rotation is in degrees, cos and sin take radians. At 0 degrees the whole distance goes to x,
    // at 90 to y; z is kept.
    const float radians = transform.Rotation() * std::numbers::pi_v<float> / 180.0f;
    const rt::Vec3 position = transform.Position();
    transform.SetPosition(
        rt::Vec3{position.x + std::cos(radians) * distance, position.y + std::sin(radians) * distance, position.z});
}
