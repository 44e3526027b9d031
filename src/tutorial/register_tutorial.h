// Registration of the tutorial components.
#pragma once

namespace rt {
class Registry;
}

/// Registers Playerr, GameControllerT1, GameController, EnemyTu, EnemyHealthT2, LoaderChecker and
/// TutorialDeadlySqaure.
void RegisterTutorial(rt::Registry& registry);
