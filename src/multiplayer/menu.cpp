/*
 * Switches a panel's flag and its object together, so MenuManager can go by the flag.
 */
#include "multiplayer/menu.h"

#include "platform/core/game_object.h"

void Menu::Open() {
    open = true;
    GetObject().SetActive(true);
}

void Menu::Close() {
    open = false;
    GetObject().SetActive(false);
}
