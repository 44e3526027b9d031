/*
 * Sets the label once at start, filling its text even when hidden.
 */
#include "multiplayer/user_name_display.h"

#include "platform/core/game_object.h"

void UserNameDisplay::OnStart() {
    if (view->IsMine()) playerNameText->GetObject().SetActive(false);
    playerNameText->text = view->OwnerNickname();
}
