/*
 * Moves an enemy shot and ends it on contact or timeout, as `kind` dictates. The start looks up
 * the player and may set a velocity; each frame then leaves that velocity alone, steps towards the
 * recorded point, or picks one of the two at random.
 */
#include "enemies/enemy_shot.h"

#include "catalogue/tags.h"
#include "hero/player_health_behaviour.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"

namespace {

PlayerHealthBehaviour* HealthOf(const rt::GameObject& object, HurtsHealth hurts) {
    switch (hurts) {
        case HurtsHealth::PlayerHealth:
            return object.GetComponent<PlayerHealth>();
        case HurtsHealth::PlayerHealthM:
            return object.GetComponent<PlayerHealthM>();
    }
    return nullptr;
}

}  // namespace

void EnemyShot::OnStart() {
    switch (kind.start) {
        case ShotStart::Straight:
            // Without a player this kind gets no velocity, while the next kind flies regardless.
            if (FindPlayer()) FlyStraight();
            break;
        case ShotStart::StraightBeforeLookup:
            FlyStraight();
            FindPlayer();
            break;
        case ShotStart::Still:
            FindPlayer();
            break;
    }
}

void EnemyShot::OnFrame() {
    switch (kind.flight) {
        case ShotFlight::Carried:
            break;
        case ShotFlight::Homing:
            StepTowardsTarget();
            break;
        case ShotFlight::Mixed:
            if (Rand().Range(1, 3) == 2) {
                FlyStraight();
            } else {
                StepTowardsTarget();
            }
            break;
    }
    // The flag starts the lifetime once; otherwise every frame would add another routine.
    if (!expiring) {
        expiring = true;
        StartRoutine(Expire());
    }
}

void EnemyShot::OnTriggerEnter(rt::Collider& other) {
    if (auto* health = HealthOf(other.GetObject(), kind.hurts)) health->TakeDamagee(damage);
    // Touching any collider ends the shot, whether or not it hurt someone.
    GetObject().Destroy();
}

bool EnemyShot::FindPlayer() {
    player = GetRuntime().FindByTag(catalogue::kPlayerTag);
    if (!player) return false;
    const rt::Vec3 p = player->transform.Position();
    // A snapshot: steps lead to where the player stood at lookup, not after a moving player.
    target = {p.x, p.y};
    return true;
}

void EnemyShot::FlyStraight() {
    // The rotation alone gives the direction: a mirrored shot still flies the way its muzzle pointed.
    rb->SetVelocity(rt::DirectionOf(GetTransform().Rotation()) * speed);
}

void EnemyShot::StepTowardsTarget() {
    // At speed 10 and a 0.02 s frame, the step is at most 0.2 units.
    const rt::Vec2 next = rt::MoveTowards(GetTransform().Position().XY(), target, speed * Time().DeltaTime());
    GetTransform().SetPosition(rt::Vec3{next.x, next.y, 0.0f});
}

rt::Routine EnemyShot::Expire() {
    co_await rt::Seconds(kind.lifetime);
    GetObject().Destroy();
}
