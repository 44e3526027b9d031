#include "hero/player_shot.h"
#include "platform/base/log.h"

#include <string>

void BulletM::OnStart() {
    // Drawn once, so the shot keeps the same kind of flight for life.
    rand = DrawFlight();
    Logger().Info(std::to_string(rand));
    RememberEnemy();
}

void BulletM::Fly() {
    if (rand == 1) HomingStep();
    if (rand == 2) FlyStraight();
}
