// The two damage entries that shots, the knife and hazards call on whatever they touch.
#pragma once

#include <cstdint>

namespace catalogue {

/// The enemy health classes, in the order a player's shot asks them to take its damage.
enum class EnemySet : uint8_t {
    SecondTutorial,  ///< EnemyHealthT2
    FirstTutorial,   ///< EnemyTu
    Plain,           ///< EnemyHealth
    Easy,            ///< EnemiHealthE
    Medium,          ///< EnemiesHealthM
    Hard,            ///< EnemeisHealthH
};

/// The enemy damage entry: every enemy health component offers TakeDamage and says which class it is.
class EnemyDamageEntry {
public:
    virtual ~EnemyDamageEntry() = default;
    /// Subtracts `damage` from the enemy's health (negative heals); the class decides its own death.
    virtual void TakeDamage(int32_t damage) = 0;
    /// Which of the enemy health classes this is.
    [[nodiscard]] virtual EnemySet DamageSet() const = 0;
};

/// The game's damageable interface: whatever a match shot or a compressor touches may implement it.
class IDamagable {
public:
    virtual ~IDamagable() = default;
    /// Takes `damage` points of health.
    virtual void TakeDamge(int32_t damage) = 0;
};

}  // namespace catalogue
