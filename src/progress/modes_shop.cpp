/*
 * Requests the lobby first, then the interstitial, which is skipped without a live ad manager.
 */
#include "progress/modes_shop.h"

#include "catalogue/scenes.h"
#include "platform/core/scene_manager.h"
#include "progress/menu_feedback.h"

void ModesShop::Multiplayer() {
    Scenes().LoadScene(catalogue::kLobby);
    menu_feedback::ShowInterstitial();
}
