/*
 * Runs the tutorial player's frame in a fixed order; gun1 and joystick must be wired, while
 * savingNum may be unset.
 */
#include "tutorial/playerr.h"

#include "platform/core/game_object.h"

void Playerr::OnFrame() {
    if (savingNum) savingNum->currentlevelT = currentTlevel;
    ShowLook(gun1->ActiveSelf());
    TestGround();
    RunAt(joystick->Horizontal());
    Jump();
}
