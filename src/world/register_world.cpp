/*
 * Hands the component classes of the world folder to the registry in one pass, each with the
 * fields listed beside it.
 */
#include "world/register_world.h"

#include "platform/core/registry.h"
#include "world/ammo_wooden_crate.h"
#include "world/billboard.h"
#include "world/compressor.h"
#include "world/dc_clone_script.h"
#include "world/dead_square.h"
#include "world/health_box.h"
#include "world/iam_an_object.h"
#include "world/platform_destroyer.h"
#include "world/platform_generator.h"
#include "world/random_color.h"
#include "world/spawner_generator.h"
#include "world/weapon_counter.h"
#include "world/weapon_pick_up.h"
#include "world/wooden_crate.h"
#include "world/wooden_crate1.h"

void RegisterWorld(rt::Registry& registry) {
    // platformWidth is private and reachable here only through the class's friend declaration;
    // OnStart overwrites any value set before it.
    RT_COMPONENT(PlatformGenrator, RT_FIELD(thePlatform), RT_FIELD(generationPoint), RT_FIELD(distanceBetween),
                 RT_FIELD(yAxis), RT_FIELD(platformWidth));
    RT_COMPONENT(PlatformDestoryer, RT_FIELD(plateformDestructionPoint));
    RT_COMPONENT(SpawnerGenrator, RT_FIELD(objects));
    RT_COMPONENT(dcCloneScript, RT_FIELD(yAxix), RT_FIELD(platform));

    // weoponCounter is a static member shared by all counters, hence RT_STATIC, while
    // weaponsCurrent belongs to each instance.
    RT_COMPONENT(WeoponCounter, RT_FIELD(weaponsCurrent), RT_STATIC(weoponCounter));
    RT_COMPONENT(WoodenCrate1, RT_FIELD(counter));
    RT_COMPONENT(WoodenCrate, RT_FIELD(gunholder2));
    RT_COMPONENT(AmooWoodenCrate, RT_FIELD(shootScript));
    RT_COMPONENT(HealthBox, RT_FIELD(playerHealth));
    RT_COMPONENT(WeaponPickUp, RT_FIELD(game), RT_FIELD(text), RT_FIELD(gameController));
    RT_COMPONENT(DeadSquare, RT_FIELD(damage), RT_FIELD(playerHealth), RT_FIELD(anotherLifeButton));
    // No fields to list: the damage is a compile-time constant of the class.
    RT_COMPONENT(Compressor);
    RT_COMPONENT(IamAnObject);
    RT_COMPONENT(RandomColor, RT_FIELD(colorsAll), RT_FIELD(sprite));
    // cam is private too, so this line also relies on a friend declaration.
    RT_COMPONENT(BillBord, RT_FIELD(cam));
}
