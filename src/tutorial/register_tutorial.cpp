/*
 * Makes the tutorial components known to the registry, listing for each the fields scene data can
 * name and the operations exposed with them.
 */
#include "tutorial/register_tutorial.h"

#include "platform/core/registry.h"
#include "tutorial/game_controller.h"
#include "tutorial/game_controller_t1.h"
#include "tutorial/loader_checker.h"
#include "tutorial/playerr.h"
#include "tutorial/tutorial_deadly_square.h"
#include "tutorial/tutorial_enemy_health.h"

void RegisterTutorial(rt::Registry& registry) {
    // The jump speed is a constant passed to the base constructor, so it is not among these
    // fields.
    RT_COMPONENT(Playerr, RT_FIELD(h), RT_FIELD(a), RT_FIELD(gun1), RT_FIELD(currentTlevel), RT_FIELD(runSpeed),
                 RT_FIELD(rb), RT_FIELD(joy), RT_FIELD(whatIsGround), RT_FIELD(onGround), RT_FIELD(groundCheck),
                 RT_FIELD(jump), RT_FIELD(joystick), RT_FIELD(savingNum));
    RT_COMPONENT(GameControllerT1, RT_FIELD(m_MyText));
    RT_COMPONENT(GameController, RT_FIELD(m_MyText), RT_FIELD(wooden_Crate), RT_FIELD(fightS), RT_FIELD(enemy));
    // Death threshold, progress value and next scene are fixed in the constructor and not listed,
    // so scene data cannot name them.
    RT_COMPONENT(EnemyTu, RT_FIELD(startHealth), RT_FIELD(player), RT_FIELD(maxHealth), RT_FIELD(healthBar),
                 RT_OPERATION(TakeDamage));
    RT_COMPONENT(EnemyHealthT2, RT_FIELD(startHealth), RT_FIELD(gun), RT_FIELD(maxHealth), RT_FIELD(player),
                 RT_FIELD(enemyAI), RT_FIELD(healthBar), RT_OPERATION(TakeDamage));
    RT_COMPONENT(LoaderChecker);
    RT_COMPONENT(TutorialDeadlySqaure);
}
