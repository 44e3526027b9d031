/*
 * Assigns the magazine size rather than adding to it, so crates do not stack.
 */
#include "world/ammo_wooden_crate.h"

#include "platform/core/game_object.h"

void AmooWoodenCrate::OnPlayerTouch() {
    shootScript->magzineSize = kMagazineSize;
    GetObject().Destroy();
}
