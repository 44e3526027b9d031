/*
 * Opens lobby panels by name or by reference and closes the others, judging by each panel's own
 * open flag.
 */
#include "multiplayer/menu_manager.h"

#include "multiplayer/menu.h"

void MenuManager::OnCreate() {
    Instance = this;
}

void MenuManager::OpenMenu(const std::string& menuName) {
    for (const auto& menu : menus) {
        if (!menu) continue;  // a panel destroyed by someone else: nothing to switch
        // A name that no panel carries opens nothing and still closes whatever is open.
        if (menu->menuNam == menuName) {
            menu->Open();
        } else if (menu->open) {
            menu->Close();
        }
    }
}

void MenuManager::OpenMenu(Menu& menu) {
    for (const auto& other : menus) {
        if (other && other->open) other->Close();
    }
    // Opened last, because the loop also closes this menu if it is listed and already open.
    menu.Open();
}

void MenuManager::CloseMenu(Menu& menu) {
    menu.Close();
}
