/*
 * Describes the enemy components to the registry, so that their fields, operations and statics can
 * be reached by name. Members declared on a shared base are gathered once into a tuple, and that
 * tuple is then passed to the registration of each class derived from the base.
 */
#include "enemies/register_enemies.h"

#include "enemies/difficulty_enemy_health.h"
#include "enemies/enemy_brains.h"
#include "enemies/enemy_health.h"
#include "enemies/enemy_health_bar.h"
#include "enemies/enemy_shot.h"
#include "enemies/score_counter.h"
#include "platform/core/registry.h"

#include <tuple>
#include <type_traits>

void RegisterEnemies(rt::Registry& registry) {
    // The variants share their bases' fields; each list is spelled once, on the base that declares the fields.
    const auto brainFields = []<class Self>(std::type_identity<Self>) {
        // The list is a template over Self because EnemyBrain with a different audio manager is a
        // different type, so one set of member references cannot serve both.
        return std::tuple{RT_FIELD(player),      RT_FIELD(timeBtwShots),  RT_FIELD(startTimeBtwShots),
                          RT_FIELD(projectTile), RT_FIELD(shootingPoint), RT_FIELD(shooti),
                          RT_FIELD(facingRight)};
    };
    const auto tutorialBrain = brainFields(std::type_identity<EnemyBrain<AudioManager>>{});
    const auto gameBrain = brainFields(std::type_identity<EnemyBrain<AudioManagerGameMAin>>{});
    RT_COMPONENT(EnemyAIBrain, tutorialBrain);
    RT_COMPONENT(EnmeyAiBrainE, gameBrain);
    RT_COMPONENT(ENmeyAIBrainM, gameBrain);
    RT_COMPONENT(EnmeyAIBrainH, gameBrain);

    // These fields belong to EnemyShot, two of them private; its friend declaration lets this
    // function name them.
    const auto shot = [] {
        using Self = EnemyShot;
        return std::tuple{RT_FIELD(speed), RT_FIELD(player), RT_FIELD(target), RT_FIELD(damage), RT_FIELD(rb)};
    }();
    RT_COMPONENT(EnemyBullet, shot);
    RT_COMPONENT(EnmeyBulletE, shot);
    RT_COMPONENT(EnmeyBulletM, shot);
    RT_COMPONENT(EnmeyBulletH, shot);

    const auto health = [] {
        using Self = EnemyHealthBehaviour;
        return std::tuple{RT_FIELD(startHealth), RT_FIELD(maxHealth), RT_FIELD(healthBar), RT_OPERATION(TakeDamage)};
    }();
    // Kept apart from the health list because EnemyHealth is registered without a gun, while the
    // three difficulty classes add it.
    const auto gun = [] {
        using Self = DifficultyEnemyHealth;
        return RT_FIELD(gun);
    }();
    RT_COMPONENT(EnemyHealth, health);
    RT_COMPONENT(EnemiHealthE, health, gun, RT_STATIC(enemiHealthE));
    RT_COMPONENT(EnemiesHealthM, health, gun, RT_STATIC(enemiesHealthM));
    RT_COMPONENT(EnemeisHealthH, health, gun, RT_STATIC(enemeisHealthH));

    RT_COMPONENT(ScoreCounter, RT_FIELD(scoreT), RT_FIELD(score), RT_OPERATION(CheckerE), RT_OPERATION(CheckerM),
                 RT_OPERATION(CheckerH), RT_STATIC(scoreCounter));
    RT_COMPONENT(HealthBarenemyBehaviour, RT_FIELD(slider), RT_FIELD(gradient), RT_FIELD(fill), RT_FIELD(offset),
                 RT_OPERATION(SetMaxHealth), RT_OPERATION(SetHealth));
}
