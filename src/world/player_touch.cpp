/*
 * Funnels solid contacts and trigger entries into one player check before the subclass's reaction
 * runs.
 */
#include "world/player_touch.h"

#include "platform/physics/collider.h"
#include "world/is_the_player.h"

void PlayerTouch::OnContactBegin(const rt::Contact& contact) {
    Touched(contact.other);
}

void PlayerTouch::OnTriggerEnter(rt::Collider& other) {
    Touched(&other.GetObject());
}

void PlayerTouch::Touched(const rt::GameObject* other) {
    // A null object counts as no touch.
    if (other && world::IsThePlayer(*other)) OnPlayerTouch();
}
