/*
 * Moves a player by changing one velocity component at a time, so running leaves a fall intact and
 * a jump keeps the run.
 */
#include "hero/player_runner.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics2d.h"

void PlayerRunner::OnStart() {
    rb = GetComponent<rt::Rigidbody2D>();
}

void PlayerRunner::ShowLook(bool armed) {
    a->SetActive(armed);
    h->SetActive(!armed);
}

void PlayerRunner::TestGround() {
    const rt::Vec3 check = groundCheck->transform.Position();
    onGround = rt::Physics2D::OverlapCircle(GetRuntime(), {check.x, check.y}, kGroundRadius, whatIsGround) != nullptr;
}

void PlayerRunner::RunAt(float value) {
    const rt::Vec2 v = rb->Velocity();
    rb->SetVelocity({value * runSpeed, v.y});
}

void PlayerRunner::Jump() {
    // `jump` blocks repeats while the button stays held: holding it through a landing gives no
    // second jump.
    if (!jump && joy->Pressed && onGround) {
        jump = true;
        const rt::Vec2 v = rb->Velocity();
        rb->SetVelocity({v.x, v.y + jumpSpeed});
    }
    if (jump && !joy->Pressed) jump = false;
}
