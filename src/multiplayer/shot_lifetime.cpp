/*
 * Starts one routine that waits `seconds`, then destroys the shot's object.
 */
#include "multiplayer/shot_lifetime.h"

#include "platform/core/game_object.h"

void ShotLifetime::OnStart() {
    StartRoutine(End());
}

rt::Routine ShotLifetime::End() {
    co_await rt::Seconds(seconds);
    GetObject().Destroy();
}
