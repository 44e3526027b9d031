// One row of the scoreboard: its rank, the member's name and the member's kills.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

class RowUi : public rt::Component {
public:
    /// The rank, 0 for the top row.
    rt::Ref<rt::Text> rank;
    /// The member's nickname.
    rt::Ref<rt::Text> name;
    /// The member's kills, without a decimal point.
    rt::Ref<rt::Text> score;
};
