#include "enemies/enemy_brain.h"

#include "catalogue/tags.h"
#include "platform/core/runtime.h"
#include "sound/sound_managers.h"
#include "sound/sound_names.h"

#include <cmath>
#include <string>

template <class SoundManagerClass>
void EnemyBrain<SoundManagerClass>::OnStart() {
    shooti = true;
    player = GetRuntime().FindByTag(catalogue::kPlayerTag);
    timeBtwShots = startTimeBtwShots;
}

template <class SoundManagerClass>
void EnemyBrain<SoundManagerClass>::OnFrame() {
    // Without a player (none in the scene, or destroyed) the enemy stands still and holds its fire.
    if (!player) return;
    Turn();
    Fire();
}

template <class SoundManagerClass>
void EnemyBrain<SoundManagerClass>::Turn() {
    const rt::Vec3 target = player->transform.Position();
    const rt::Vec3 own = GetTransform().Position();
    if (std::hypot(target.x - own.x, target.y - own.y) >= kTurningRange) return;
    if (target.x > own.x && !facingRight) Flip();
    // Read again: a flip mirrors the scale only, so the positions are the same, but the facing has changed.
    if (player->transform.Position().x < GetTransform().Position().x && facingRight) Flip();
}

template <class SoundManagerClass>
void EnemyBrain<SoundManagerClass>::Fire() {
    if (!shooti) return;
    if (timeBtwShots > 0.0f) {
        timeBtwShots -= Time().DeltaTime();
        return;
    }
    const rt::Transform& muzzle = shootingPoint->transform;
    GetRuntime().Clone(projectTile, muzzle.Position(), muzzle.Rotation());
    timeBtwShots = startTimeBtwShots;
    if (auto* audio = GetRuntime().template FindFirstActive<SoundManagerClass>())
        audio->Play(std::string(sounds::kPistolShot));
}

template <class SoundManagerClass>
void EnemyBrain<SoundManagerClass>::Flip() {
    rt::Vec3& scale = GetTransform().localScale;
    scale.x = -scale.x;
    facingRight = !facingRight;
}

template class EnemyBrain<AudioManager>;
template class EnemyBrain<AudioManagerGameMAin>;
