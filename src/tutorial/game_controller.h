// The second tutorial's message sequence: timed texts on one label that introduce the crate, the extra guns and
// the fighting controls, each shown on time whether or not the player has used the previous one, then the enemy.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

#include <cstddef>
#include <string_view>

class GameController : public rt::Component {
public:
    /// The label that shows the messages; optional.
    rt::Ref<rt::Text> m_MyText;
    /// Inactive in the scene data until the sequence shows them: the crate, the fighting controls, the enemy.
    rt::Ref<rt::GameObject> wooden_Crate, fightS, enemy;

    /// Shows the first message and starts the sequence, which waits on the game clock (a pause holds it).
    void OnStart() override;

private:
    rt::Routine Sequence();
    /// Shows the sequence's step `step` and returns its wait, game seconds.
    float ShowStep(std::size_t step);
    void Say(std::string_view message);
};
