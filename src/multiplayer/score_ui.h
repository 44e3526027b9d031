// Fills the scoreboard once it is shown: one entry per member (a member's name with the other member's deaths,
// that is the member's kills), ranked, one row each.
#pragma once

#include "multiplayer/score_manager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

class ScoreUi : public rt::Component {
public:
    /// Vertical distance between two rows, canvas units.
    static constexpr float kRowSpacing = 64.0f;

    /// The row template; each row carries a RowUi.
    rt::Template rowUi;
    /// The score list holder.
    rt::Ref<ScoreManager> scoreManager;

    /// Adds the members' entries, ranks them and builds the rows under this object.
    void OnStart() override;
};
