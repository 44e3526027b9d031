/*
 * Trigger entries by anything but the player change nothing.
 */
#include "world/weapon_pick_up.h"

#include "platform/physics/collider.h"
#include "world/is_the_player.h"

void WeaponPickUp::OnTriggerEnter(rt::Collider& other) {
    if (!world::IsThePlayer(other.GetObject())) return;
    game->SetActive(true);
    // The next line still reads a member, so this component must outlive the Destroy call.
    GetObject().Destroy();
    text->text = std::string(kMessage);
}
