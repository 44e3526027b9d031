// Shows, on a body, its owner's room score (which counts the owner's deaths).
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace rt {
class NetworkView;
}

class PlayerStats final : public rt::Component {
public:
    /// The most recently created one; read by nobody.
    static inline rt::Keep<PlayerStats> playerStats;
    /// The label.
    rt::Ref<rt::Text> score;

    /// Takes the body's network view (its own object's, else the nearest one above).
    void OnCreate() override;
    /// Logs the owner's actor number; for actors 1 and 2 shows that member's room score.
    void OnFrame() override;

private:
    rt::Ref<rt::NetworkView> view;
};
