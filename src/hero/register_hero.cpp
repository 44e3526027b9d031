/*
 * Lists, class by class, the fields, statics and operations that the registry takes for the hero's
 * components. Inherited members are named again for each concrete class, so a new field in a
 * shared base needs an entry in each list that should carry it. The four gun classes go through
 * one template instead, which keeps their lists identical.
 */
#include "hero/register_hero.h"

#include "hero/auto_aim.h"
#include "hero/controller_arrow.h"
#include "hero/fixed_magazine_gun.h"
#include "hero/gradient_health_bar.h"
#include "hero/knife_attack.h"
#include "hero/player_health_behaviour.h"
#include "hero/player_m.h"
#include "hero/player_shot.h"
#include "hero/press_state_button.h"
#include "hero/shoot_script.h"
#include "platform/core/registry.h"

namespace {

// The fields every gun script shares, in declaration order.
template <class Gun>
void RegisterGun(rt::Registry& registry, const char* name) {
    using Self = Gun;
    // The name comes in as a string because the template knows the class only as Gun.
    registry.AddComponent<Self>(name, RT_FIELD(shootButton), RT_FIELD(shootingPoint), RT_FIELD(bulletTemplate),
                                RT_FIELD(shootingButton), RT_FIELD(magzineSize), RT_FIELD(magazine),
                                RT_FIELD(magazineText), RT_FIELD(timeBtwShots), RT_FIELD(startTimeBtwShots),
                                RT_OPERATION(ReloadTIme));
}

}  // namespace

void RegisterHero(rt::Registry& registry) {
    // Only Pressed is listed; the pointer count behind it stays private, and the next release sets
    // Pressed from that count again.
    RT_COMPONENT(JoyButton, RT_FIELD(Pressed));
    RT_COMPONENT(ShootButton, RT_FIELD(Pressed));
    RT_COMPONENT(ControllerArrow, RT_FIELD(Speed), RT_OPERATION(moveRight));
    // The jump speed is left out: it is a constant passed to the base constructor, unlike
    // runSpeed, which is a listed field.
    RT_COMPONENT(PlayerM, RT_FIELD(h), RT_FIELD(a), RT_FIELD(gun1), RT_FIELD(gunholder2), RT_FIELD(gunHolder3),
                 RT_FIELD(gunHolder4), RT_FIELD(rifleHolder1), RT_FIELD(rifleHolder2), RT_FIELD(rifleHolder3),
                 RT_FIELD(rifleHolder4), RT_FIELD(shotGun1), RT_FIELD(shotGun2), RT_FIELD(shotGun3), RT_FIELD(shotGun4),
                 RT_FIELD(knifeHolder1), RT_FIELD(knifeHolder2), RT_FIELD(knifeHolder3), RT_FIELD(knifeHolder4),
                 RT_STATIC(playerM), RT_FIELD(arrowL), RT_FIELD(arrowR), RT_FIELD(joyStcik), RT_FIELD(runSpeed),
                 RT_FIELD(rb), RT_FIELD(joy), RT_FIELD(whatIsGround), RT_FIELD(onGround), RT_FIELD(groundCheck),
                 RT_FIELD(gunsImage), RT_FIELD(rifle), RT_FIELD(pistol), RT_FIELD(knife), RT_FIELD(sniper),
                 RT_FIELD(jump), RT_FIELD(joystick), RT_OPERATION(moveRight));
    RT_COMPONENT(HealthBarPlayer, RT_FIELD(slider), RT_FIELD(gradient), RT_FIELD(fill), RT_OPERATION(SetMaxHealthh),
                 RT_OPERATION(SetHealthh));
    // A maxHealth of 60 fills currentHealth to 60 at the start, and the first OnFrame cuts it to
    // 40.
    RT_COMPONENT(PlayerHealthM, RT_STATIC(playerHealth), RT_FIELD(maxHealth), RT_FIELD(currentHealth),
                 RT_FIELD(joysticks), RT_FIELD(score), RT_FIELD(fightingS), RT_FIELD(gameOver), RT_FIELD(playerObject),
                 RT_FIELD(healthBar), RT_OPERATION(TakeDamagee));
    RT_COMPONENT(PlayerHealth, RT_FIELD(maxHealth), RT_FIELD(currentHealth), RT_FIELD(joysticks), RT_FIELD(score),
                 RT_FIELD(tuText), RT_FIELD(fightingS), RT_FIELD(gameOver), RT_FIELD(healthBar),
                 RT_OPERATION(TakeDamagee));
    // takesInput is not in the shared list, so a gun starts with it true until code clears it.
    RegisterGun<ShootScript>(registry, "ShootScript");
    RegisterGun<ShootScriptHard>(registry, "ShootScriptHard");
    RegisterGun<ShootingScriptM>(registry, "ShootingScriptM");
    RegisterGun<ShootScriptTutorial>(registry, "ShootScriptTutorial");
    RT_COMPONENT(Bullet, RT_FIELD(speed), RT_FIELD(rb), RT_FIELD(enemyObject), RT_FIELD(damage), RT_FIELD(rand));
    RT_COMPONENT(BulletM, RT_FIELD(speed), RT_FIELD(rb), RT_FIELD(enemyObject), RT_FIELD(damage), RT_FIELD(rand));
    RT_COMPONENT(BulletHard, RT_FIELD(speed), RT_FIELD(rb), RT_FIELD(enemyObject), RT_FIELD(damage));
    // A listed damage other than 30 does not last, since OnStart writes 30 over it.
    RT_COMPONENT(KnifeAttack, RT_FIELD(attackPoint), RT_FIELD(attackrang), RT_FIELD(enmeylayer), RT_FIELD(damage));
    RT_COMPONENT(AutoAim, RT_FIELD(currentTarget));
}
