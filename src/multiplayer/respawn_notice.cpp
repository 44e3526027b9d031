/*
 * Polls the local player's manager each frame and shows a countdown while its body is gone. Own
 * finds and caches the manager; OnFrame resets the count while the body is in play and otherwise
 * adds up clock time.
 */
#include "multiplayer/respawn_notice.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/net/network_view.h"

#include <algorithm>
#include <cmath>
#include <string>

PlayerManager* RespawnNotice::Own() {
    if (own) return &*own;
    for (const auto& object : Scenes().Active().Objects()) {
        auto* manager = object->GetComponent<PlayerManager>();
        const auto* view = object->GetComponent<rt::NetworkView>();
        if (manager && view && view->IsMine() && !object->IsDestroying()) {
            own = manager;
            return manager;
        }
    }
    return nullptr;
}

void RespawnNotice::OnFrame() {
    const PlayerManager* manager = Own();
    const bool inPlay = manager && manager->controller && !manager->controller->IsDestroying();
    if (inPlay || !manager) {
        hadBody = hadBody || inPlay;
        deadFor = 0.0f;
        if (notice && notice->ActiveSelf()) notice->SetActive(false);
        return;
    }
    if (!hadBody) return;  // the match is starting: the first body is on its way
    deadFor += GetRuntime().GetClock().DeltaTime();
    // The small subtraction keeps float rounding from adding a second: 3.00001 left gives 3, not
    // 4. The minimum of 1 holds the text at "1 s" if the body comes back later than the delay.
    const int left = std::max(1, static_cast<int>(std::ceil(PlayerManager::kRespawnDelay - deadFor - 1e-4f)));
    if (message) message->text = "You died \u2014 back in " + std::to_string(left) + " s";
    if (notice && !notice->ActiveSelf()) notice->SetActive(true);
}
