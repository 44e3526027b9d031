/*
 * Shows the wired object, then gives the crate up for destruction.
 */
#include "world/wooden_crate.h"

#include "platform/core/game_object.h"

void WoodenCrate::OnPlayerTouch() {
    gunholder2->SetActive(true);
    GetObject().Destroy();
}
