#include "catalogue/scenes.h"
#include "hero/player_shot.h"
#include "platform/core/runtime.h"

void Bullet::OnStart() {
    const std::string& scene = Scenes().Active().Name();
    if (scene == catalogue::kMainGameMediumName) {
        RememberEnemy();
        rand = DrawFlight();
        flight = Flight::Drawn;
    } else if (scene == catalogue::kMainGameName || scene == catalogue::kMainGameHardName ||
               scene == catalogue::kTutorial1Name || scene == catalogue::kTutorial2Name) {
        RememberEnemy();
        FlyStraight();
        // The easy scene and the tutorials home on top of the straight start; the hard scene only flies straight.
        if (scene != catalogue::kMainGameHardName) flight = Flight::Homing;
    } else if (scene == catalogue::kMultiplayerName) {
        FlyStraight();
    }
}

void Bullet::Fly() {
    if (flight == Flight::Homing) HomingStep();
    if (flight == Flight::Drawn) {
        if (rand == 1) HomingStep();
        if (rand == 2) FlyStraight();
    }
}
