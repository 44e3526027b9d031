#include "hero/player_health_behaviour.h"
#include "platform/core/game_object.h"

void PlayerHealth::Die() {
    // The destruction takes effect at the end of the frame, so the rest of the death steps still run.
    GetObject().Destroy();
    tuText->SetActive(false);
}
