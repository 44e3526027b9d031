#include "feedback/hit_flash.h"

#include "enemies/enemy_health_behaviour.h"
#include "hero/player_health_behaviour.h"
#include "multiplayer/player_health_multi.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

#include "feedback/burst_piece.h"

#include <cmath>

namespace {

constexpr int kBurstPieces = 10;

}  // namespace

std::optional<int32_t> HitFlash::Health() const {
    if (const auto* enemy = GetObject().GetComponent<EnemyHealthBehaviour>()) return enemy->startHealth;
    if (const auto* player = GetObject().GetComponent<PlayerHealthBehaviour>()) return player->currentHealth;
    if (const auto* body = GetObject().GetComponent<PlayerHealthMulti>())
        return static_cast<int32_t>(std::ceil(body->currentHealth));
    return std::nullopt;
}

bool HitFlash::Died() const {
    if (const auto* enemy = GetObject().GetComponent<EnemyHealthBehaviour>()) return enemy->Dead();
    const auto health = Health();
    return health && *health <= 0;
}

void HitFlash::OnStart() {
    last = Health();
}

void HitFlash::OnEnable() {
    EndFlash();
    burst = false;
    last = Health();
}

void HitFlash::OnDisable() {
    // Switched off (the player's death), not ended with its scene: a scene switch ends its objects while walking
    // them, and nothing may be made then.
    if (!burst && Died() && !GetObject().ActiveSelf()) Burst();
}

void HitFlash::OnDestroy() {
    // Destroyed in the frame (not ended with its scene, see OnDisable): a body removed by the room service is a
    // death seen from the other side.
    if (!burst && GetObject().IsDestroying() && (burstOnDestroy || Died())) Burst();
}

void HitFlash::OnFrame() {
    const auto health = Health();
    const bool hit = health && last && *health < *last;
    last = health;
    if (!burst && Died()) Burst();
    if (!body) return;
    if (hit) {
        // The colour the body has now (another component may have set it) comes back when the flash ends.
        if (!flashing) normal = body->color;
        flashing = true;
        flashLeft = seconds;
        body->color = flashColor;
        return;
    }
    if (!flashing) return;
    flashLeft -= GetRuntime().GetClock().DeltaTime();
    if (flashLeft <= 0.0f) EndFlash();
}

void HitFlash::EndFlash() {
    if (flashing && body) body->color = normal;
    flashing = false;
    flashLeft = 0.0f;
}

void HitFlash::Burst() {
    burst = true;
    const rt::Vec3 at = GetTransform().Position();
    BurstPiece::Spray(GetRuntime(), {at.x, at.y}, burstColor, kBurstPieces);
}
