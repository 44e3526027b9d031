#include "hero/player_shot.h"

#include "catalogue/damage.h"
#include "catalogue/tags.h"
#include "hero/enemy_entry.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"

#include <array>

namespace {

// The order in which a shot asks the touched object's enemy health components to take its damage.
constexpr std::array kDamageOrder{catalogue::EnemySet::SecondTutorial, catalogue::EnemySet::FirstTutorial,
                                  catalogue::EnemySet::Plain,          catalogue::EnemySet::Easy,
                                  catalogue::EnemySet::Medium,         catalogue::EnemySet::Hard};

}  // namespace

void PlayerShot::OnFrame() {
    Fly();
    if (!lifetimeStarted) {
        lifetimeStarted = true;
        StartRoutine(DestroyObjectt());
    }
}

void PlayerShot::OnTriggerEnter(rt::Collider& other) {
    rt::GameObject& object = other.GetObject();
    Logger().Info(object.name);
    for (catalogue::EnemySet set : kDamageOrder) {
        if (auto* entry = FindEnemyEntry(object, set)) entry->TakeDamage(damage);
    }
    GetObject().Destroy();
}

void PlayerShot::RememberEnemy() {
    if (const rt::GameObject* enemy = GetRuntime().FindByTag(catalogue::kEnemyTag)) {
        const rt::Vec3 p = enemy->transform.Position();
        enemyObject = {p.x, p.y};
        hasTarget = true;
    } else {
        const rt::Vec3 own = GetTransform().Position();
        enemyObject = {own.x, own.y};
        hasTarget = false;
    }
}

void PlayerShot::HomingStep() {
    if (!hasTarget) {
        // Homing on the muzzle would hold the shot there: a shot fired at nothing goes straight on.
        FlyStraight();
        return;
    }
    const rt::Vec2 next = rt::MoveTowards(GetTransform().Position().XY(), enemyObject, speed * Time().DeltaTime());
    GetTransform().SetPosition(rt::Vec3{next.x, next.y, 0.0f});
}

void PlayerShot::FlyStraight() {
    // The rotation alone gives the direction, as the shooting point turned it.
    rb->SetVelocity(rt::DirectionOf(GetTransform().Rotation()) * speed);
}

int32_t PlayerShot::DrawFlight() {
    return Rand().Range(1, 3);
}

rt::Routine PlayerShot::DestroyObjectt() {
    co_await rt::Seconds(kLifetime);
    GetObject().Destroy();
}
