/*
 * Hides the button first, then deals the damage, on each player touch.
 */
#include "world/dead_square.h"

#include "platform/core/game_object.h"

void DeadSquare::OnPlayerTouch() {
    anotherLifeButton->SetActive(false);
    playerHealth->TakeDamagee(damage);
}
