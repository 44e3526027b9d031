#include "hero/player_shot.h"

#include "catalogue/damage.h"
#include "catalogue/tags.h"
#include "hero/enemy_entry.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"

#include <array>
#include <cmath>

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
    } else {
        const rt::Vec3 own = GetTransform().Position();
        enemyObject = {own.x, own.y};
    }
}

void PlayerShot::HomingStep() {
    const rt::Vec3 p = GetTransform().Position();
    const float dx = enemyObject.x - p.x;
    const float dy = enemyObject.y - p.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float step = speed * Time().DeltaTime();
    if (distance <= step || distance == 0.0f) {
        GetTransform().SetPosition(rt::Vec3{enemyObject.x, enemyObject.y, 0.0f});
        return;
    }
    GetTransform().SetPosition(rt::Vec3{p.x + dx / distance * step, p.y + dy / distance * step, 0.0f});
}

void PlayerShot::FlyStraight() {
    const rt::Vec2 right = GetTransform().Right();
    rb->SetVelocity({right.x * speed, right.y * speed});
}

int32_t PlayerShot::DrawFlight() {
    return Rand().Range(1, 3);
}

rt::Routine PlayerShot::DestroyObjectt() {
    co_await rt::Seconds(kLifetime);
    GetObject().Destroy();
}
