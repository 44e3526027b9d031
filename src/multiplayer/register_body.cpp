/*
 * Tells the registry about the networked body's types: plain data as records, behaviour as
 * components, each with the fields, statics and operations it exposes. Entries name real members,
 * so renaming or removing a member means changing its entry here too. Members left out are those a
 * component looks up or tracks for itself, such as the private views.
 */
#include "multiplayer/bullet2.h"
#include "multiplayer/gun_info.h"
#include "multiplayer/item_info.h"
#include "multiplayer/over_body_label.h"
#include "multiplayer/owner_colour.h"
#include "multiplayer/player_health_multi.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/player_multi.h"
#include "multiplayer/player_stats.h"
#include "multiplayer/register_multiplayer.h"
#include "multiplayer/shot_lifetime.h"
#include "multiplayer/single_shot_gun.h"
#include "multiplayer/spawn_manager.h"
#include "multiplayer/spawn_points.h"
#include "multiplayer/user_name_display.h"
#include "platform/core/registry.h"

void RegisterBody(rt::Registry& registry) {
    RT_RECORD(ItemInfo, RT_FIELD(itemName));
    // Each type spells out its own list, so itemName appears again although ItemInfo has it.
    RT_RECORD(GunInfo, RT_FIELD(itemName), RT_FIELD(damage));
    RT_COMPONENT(SpawnPoints);
    RT_COMPONENT(SpawnManager, RT_STATIC(Instance), RT_FIELD(spawnPoints));
    // CreateController overwrites controller without removing the body it pointed to; Die is the
    // operation that removes the old body first.
    RT_COMPONENT(PlayerManager, RT_FIELD(controller), RT_OPERATION(CreateController), RT_OPERATION(Die));
    RT_COMPONENT(UserNameDisplay, RT_FIELD(view), RT_FIELD(playerNameText));
    RT_COMPONENT(OverBodyLabel, RT_FIELD(offset), RT_FIELD(label));
    RT_COMPONENT(OwnerColour, RT_FIELD(sprite), RT_FIELD(view), RT_FIELD(own), RT_FIELD(other));
    // Inherited members such as runSpeed, rb and gun1 are listed beside the class's own. Writing
    // itemIndex alone changes no visible item; EquipItem does the showing, hiding and publishing.
    // A startTimeBtwShots set beforehand lasts only if OnCreate finds none of its three holders
    // on.
    RT_COMPONENT(PlayerMulti, RT_STATIC(playerMulti), RT_FIELD(items), RT_FIELD(itemIndex), RT_FIELD(previousItemIndex),
                 RT_FIELD(runSpeed), RT_FIELD(startTimeBtwShots), RT_FIELD(timeBtwShots), RT_FIELD(rb), RT_FIELD(jump),
                 RT_FIELD(onGround), RT_FIELD(groundCheck), RT_FIELD(whatIsGround), RT_FIELD(h), RT_FIELD(a),
                 RT_FIELD(gun1), RT_FIELD(rifleHolder1), RT_FIELD(shotGun1), RT_FIELD(knifeHolder1), RT_FIELD(arrowL),
                 RT_FIELD(arrowR), RT_FIELD(joystick), RT_FIELD(joyStcik), RT_FIELD(joy), RT_FIELD(shootButton),
                 RT_FIELD(ui), RT_FIELD(playerStatsUi), RT_FIELD(Allcanvas), RT_OPERATION(EquipItem),
                 RT_OPERATION(endGame));
    RT_COMPONENT(PlayerHealthMulti, RT_STATIC(playerHealthMulti), RT_STATIC(scoreIntPlayer1), RT_STATIC(verfiyerrr),
                 RT_FIELD(currentHealth), RT_FIELD(player1Text), RT_FIELD(healthBar), RT_FIELD(playerManager),
                 RT_OPERATION(TakeDamge), RT_OPERATION(Die));
    // The view is absent because OnCreate finds it by climbing the parents.
    RT_COMPONENT(PlayerStats, RT_STATIC(playerStats), RT_FIELD(score));
    RT_COMPONENT(SingleShotGun, RT_STATIC(singleShotGun), RT_FIELD(itemInfo), RT_FIELD(itemGameObject),
                 RT_FIELD(shootingPoint), RT_FIELD(bulletTemplate), RT_OPERATION(Use));
    RT_COMPONENT(Bullet2, RT_FIELD(damage), RT_FIELD(rb));
    RT_COMPONENT(ShotLifetime, RT_FIELD(seconds));
}
