#include "feedback/hit_flash.h"

#include "enemies/enemy_health_behaviour.h"
#include "hero/player_health_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"

#include "feedback/burst_piece.h"

namespace {

constexpr int kBurstPieces = 10;

}  // namespace

std::optional<int32_t> HitFlash::Health() const {
    if (const auto* enemy = GetObject().GetComponent<EnemyHealthBehaviour>()) return enemy->startHealth;
    if (const auto* player = GetObject().GetComponent<PlayerHealthBehaviour>()) return player->currentHealth;
    return std::nullopt;
}

bool HitFlash::Died() const {
    if (const auto* enemy = GetObject().GetComponent<EnemyHealthBehaviour>()) return enemy->Dead();
    const auto health = Health();
    return health && *health <= 0;
}

void HitFlash::OnStart() {
    if (body) normal = body->color;
    last = Health();
}

void HitFlash::OnEnable() {
    flashLeft = 0.0f;
    burst = false;
    if (body && last) body->color = normal;
    last = Health();
}

void HitFlash::OnDisable() {
    if (!burst && Died() && !GetObject().IsDestroying() && !GetObject().IsDestroyed()) Burst();
}

void HitFlash::OnDestroy() {
    if (!burst && Died() && GetObject().GetScene() == &Scenes().Active()) Burst();
}

void HitFlash::OnFrame() {
    const auto health = Health();
    if (health && last && *health < *last) flashLeft = seconds;
    last = health;
    if (!burst && Died()) Burst();
    if (!body) return;
    flashLeft = flashLeft > 0.0f ? flashLeft - GetRuntime().GetClock().DeltaTime() : 0.0f;
    body->color = flashLeft > 0.0f ? flashColor : normal;
}

void HitFlash::Burst() {
    burst = true;
    const rt::Vec3 at = GetTransform().Position();
    BurstPiece::Spray(GetRuntime(), {at.x, at.y}, burstColor, kBurstPieces);
}
