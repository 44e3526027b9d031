/*
 * Tints the sprite once at start; both references must be set.
 */
#include "multiplayer/owner_colour.h"

void OwnerColour::OnStart() {
    sprite->color = view->IsMine() ? own : other;
}
