/*
 * Looks the network view up once, at creation, then rewrites the label each frame from the score
 * of that view's owner. OnFrame uses the view unchecked, so the search must have found one.
 */
#include "multiplayer/player_stats.h"

#include "multiplayer/duel_ledger.h"
#include "platform/base/log.h"
#include "platform/core/runtime.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"

#include <string>

void PlayerStats::OnCreate() {
    playerStats = this;
    for (const rt::GameObject* object = &GetObject(); object && !view; object = object->Parent())
        view = object->GetComponent<rt::NetworkView>();
}

void PlayerStats::OnFrame() {
    const int owner = view->Owner();
    Logger().Info(std::to_string(owner));
    // Other actors leave the label's text untouched.
    if (owner != 1 && owner != 2) return;
    if (owner == 2) Logger().Info(" a");
    score->text = std::to_string(multiplayer::CheckedScore(GetRuntime(), owner));
}
